/*
 * Checks the folders a project makes on disk and the folder names it works out for collections,
 * sorting and photos. Most tests start from the same three-day project in a temporary folder,
 * change a few fields and call makeFolders(). Calling it again after the collections have changed
 * clears out old delivery folders, but keeps and reports those that still hold files. Names that
 * contain days are worked out in local time, so the time zone is fixed for each test.
 */
#include "KorveloCore/Projects/Project.h"

#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QDateTime localAt(int month, int day, int hour = 12)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, 0), Qt::LocalTime);
}

bool isDir(const QString &path)
{
    return QFileInfo(path).isDir();
}

class ProjectFolders : public testing::Test
{
protected:
    // Nothing exists on disk until makeFolders() runs. "Day 2" in the list is a heading, not a
    // collection: it groups what follows and restarts the numbers. With a first day of 14 June,
    // First dance becomes "Day 2 - 15th/01_SummerGala_First dance". The date at the end of the
    // folder name is left out of the collection names.
    Project gala()
    {
        Project project;
        project.name = QStringLiteral("Gala");
        project.firstDay = localAt(6, 14);
        project.days = 3;
        project.rawsAndFinals = true;
        project.folder = m_root.filePath("SummerGala_14-Jun-2025");
        project.deliveryCollections = QStringList{"Speeches", "Day 2", "First dance"};
        return project;
    }
    QString finals(const QString &name = {}) const
    {
        return m_root.filePath("SummerGala_14-Jun-2025/FINALS/Event Finals") + (name.isEmpty() ? "" : "/" + name);
    }

    ScopedTimeZone m_zone{"Europe/London"};
    QTemporaryDir m_root;
};

TEST_F(ProjectFolders, rawsFinalsAndDeliveryFolders)
{
    const Project project = gala();
    // The result lists old delivery folders that had to stay, as paths below Event Finals. On a
    // first run there are none.
    EXPECT_EQ(project.makeFolders(), QStringList());
    EXPECT_TRUE(isDir(project.folder + "/RAWS"));
    EXPECT_TRUE(isDir(project.folder + "/FINALS/Live Requests"));
    EXPECT_TRUE(isDir(finals("01_SummerGala_Speeches")));
    EXPECT_TRUE(isDir(finals("Day 2 - 15th/01_SummerGala_First dance")));
}

TEST_F(ProjectFolders, renamedCollectionsLeaveEveryFileInPlace)
{
    Project project = gala();
    project.makeFolders();
    TestFiles::put(finals("01_SummerGala_Speeches/photo.jpg"), "x");
    // A hidden file counts as content like any other, so this folder must stay too.
    TestFiles::put(finals("Day 2 - 15th/01_SummerGala_First dance/.kv-partial-1234"), "x");
    TestFiles::put(finals("loose.jpg"), "x");
    QDir().mkpath(finals("Old empty"));
    // .DS_Store and Thumbs.db don't count as content: a folder with nothing else in it is removed
    // along with them.
    TestFiles::put(finals("Cluttered/.DS_Store"), "x");
    TestFiles::put(finals("Cluttered/Thumbs.db"), "x");
    TestFiles::put(finals("Only hidden/.notes"), "x");
    project.deliveryCollections = QStringList{"Toasts"};
    const QStringList kept = project.makeFolders();
    // The comparison uses sets because the order of the reported folders doesn't matter. loose.jpg
    // stays in place but is not reported, as it is not a folder.
    EXPECT_EQ(QSet<QString>(kept.begin(), kept.end()),
        (QSet<QString>{"01_SummerGala_Speeches", "Day 2 - 15th/01_SummerGala_First dance", "Only hidden"}));
    EXPECT_TRUE(QFile::exists(finals("01_SummerGala_Speeches/photo.jpg")));
    EXPECT_TRUE(QFile::exists(finals("Day 2 - 15th/01_SummerGala_First dance/.kv-partial-1234")));
    EXPECT_TRUE(QFile::exists(finals("Only hidden/.notes")));
    EXPECT_TRUE(QFile::exists(finals("loose.jpg")));
    EXPECT_FALSE(QFile::exists(finals("Old empty")));
    EXPECT_FALSE(QFile::exists(finals("Cluttered")));
    EXPECT_TRUE(isDir(finals("01_SummerGala_Toasts")));
}

TEST_F(ProjectFolders, aHeadingLeftWithHiddenFilesIsKept)
{
    Project project = gala();
    project.makeFolders();
    // The file lies directly in the heading's folder. The empty collection below it is removed,
    // while the heading itself stays and is reported.
    TestFiles::put(finals("Day 2 - 15th/.kv-partial-9"), "x");
    project.deliveryCollections = QStringList{"Speeches"};
    EXPECT_EQ(project.makeFolders(), QStringList{"Day 2 - 15th"});
    EXPECT_TRUE(QFile::exists(finals("Day 2 - 15th/.kv-partial-9")));
    EXPECT_FALSE(QFile::exists(finals("Day 2 - 15th/01_SummerGala_First dance")));
}

TEST_F(ProjectFolders, noRawsAndFinalsMakesNothing)
{
    Project project = gala();
    // With the choice unset, not even the project folder is made.
    project.rawsAndFinals.reset();
    EXPECT_EQ(project.makeFolders(), QStringList());
    EXPECT_FALSE(QFile::exists(project.folder));
}

TEST_F(ProjectFolders, aPlanMakesEventFinalsOnlyForItsFinalsFolder)
{
    // Each round has its own project folder, so folders from the first can't satisfy the second.
    // Delivery folders appear only when the plan's finals folder is spelled FINALS, in capitals.
    // The project folder has no date here, so its whole name goes into the collection name, as in
    // 01_FINALS_Speeches.
    for (const char *finalsName : {"FINALS", "Finals"}) {
        Project project = gala();
        project.folder = m_root.filePath(finalsName);
        FolderPlan plan;
        plan.parent = QStringLiteral("RAW");
        plan.finals = QString::fromLatin1(finalsName);
        plan.inside.insert(QStringLiteral("finals"), {QStringLiteral("Event Finals")});
        project.folderPlan = plan;
        project.makeFolders();
        EXPECT_TRUE(isDir(project.folder + "/RAW"));
        EXPECT_FALSE(QFile::exists(project.folder + "/FINALS/Live Requests"));
        EXPECT_EQ(isDir(project.folder + "/FINALS/Event Finals/01_" + finalsName + "_Speeches"), QByteArray(finalsName) == "FINALS");
    }
}

// With wedding set, each shoot gets its own folder under RAWS and FINALS in place of Event Finals.
// Ann's seven days are cut to five day folders, and Bo's single day gets none. The kind is added
// to the name unless it is Wedding.
TEST_F(ProjectFolders, seasonShootsGetTheirDaysUpToFive)
{
    Project project = gala();
    project.wedding = true;
    project.shoots = QList<Project::Shoot>{{QUuid::createUuid(), localAt(6, 14), "Ann", "Wedding", "", 7},
        {QUuid::createUuid(), localAt(7, 1), "Bo", "Engagement", "", 1}};
    EXPECT_EQ(project.makeFolders(), QStringList());
    EXPECT_TRUE(isDir(project.folder + "/RAWS/2025-06-14 Ann/Day 5"));
    EXPECT_FALSE(QFile::exists(project.folder + "/RAWS/2025-06-14 Ann/Day 6"));
    EXPECT_EQ(QDir(project.folder + "/RAWS/2025-07-01 Bo Engagement").entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    EXPECT_TRUE(isDir(project.folder + "/FINALS/2025-07-01 Bo Engagement"));
    EXPECT_FALSE(QFile::exists(project.folder + "/FINALS/Event Finals"));
}

TEST_F(ProjectFolders, sortingFolders)
{
    Project project = gala();
    project.video = true;
    // "day 01" and "Day2" are headings that restart the numbers, and the empty line uses up none.
    // A heading keeps its digits as typed, so 01 stays 01. Double spaces are replaced in a single
    // pass, which turns the three spaces in the last entry into two.
    project.sortingFolders = QStringList{"Ingest", "day 01", "Cam A: wide", " Cam  B/ C ", "", "Day2", "x   y"};
    EXPECT_EQ(project.sortingFolderNames(),
        (QStringList{"01 Ingest", "Day 01/01 Cam A - wide", "Day 01/02 Cam B- C", "Day 2/01 x  y"}));
    project.makeFolders();
    EXPECT_TRUE(isDir(project.folder + "/Video/Sorting/Day 01/01 Cam A - wide"));
}

TEST_F(ProjectFolders, dayFolderOfAPhoto)
{
    Project project = gala();
    // Photos from the small hours belong to the day before: 03:00 on 15 June is still Day 1, while
    // 07:00 on 16 June is already Day 3.
    EXPECT_EQ(project.dayFolder(localAt(6, 15, 3), {}), "Day 1");
    EXPECT_EQ(project.dayFolder(localAt(6, 16, 7), {}), "Day 3");
    EXPECT_FALSE(project.dayFolder(localAt(6, 17, 7), {}));
    project.wedding = true;
    // A shoot without days lasts one day and gets no day folder. Ann and Bo share a date, so the
    // second argument decides between them: it is compared with second, ignoring case, and a name
    // that matches neither leads to Ann.
    project.shoots = QList<Project::Shoot>{{QUuid::createUuid(), localAt(6, 20), "Cy", "Wedding", "", 3},
        {QUuid::createUuid(), localAt(6, 14), "Ann", "Wedding", "", {}},
        {QUuid::createUuid(), localAt(6, 14, 15), "Bo", "Other", "Sam", {}}};
    EXPECT_EQ(project.dayFolder(localAt(6, 15, 2), {}), "2025-06-14 Ann");
    EXPECT_FALSE(project.dayFolder(localAt(6, 15, 7), {}));
    EXPECT_EQ(project.dayFolder(localAt(6, 14), QStringLiteral("sam")), "2025-06-14 Bo Other");
    EXPECT_EQ(project.dayFolder(localAt(6, 14), QStringLiteral("Kim")), "2025-06-14 Ann");
    // Cy's shoot starts on 20 June, so 22 June is its third day.
    EXPECT_EQ(project.dayFolder(localAt(6, 22), {}), "2025-06-20 Cy/Day 3");
}

} // namespace
