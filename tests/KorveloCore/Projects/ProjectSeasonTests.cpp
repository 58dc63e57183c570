/*
 * Checks how changeShoots renames the dated folders of a wedding season, and how a project works
 * out its dates and names from its shoots. The Season fixture puts a project on disk with a second
 * location and a backup drive, and its tests mostly ask for the first wedding to move from 14 to
 * 15 June. They compare the problems returned with the folders and shoots left behind: an empty
 * list means renamed, an entry means the old name stayed. The last test needs no folders and works
 * on values in memory.
 */
#include "KorveloCore/Projects/Project.h"

#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Midnight depends on the time zone in force, so a ScopedTimeZone must be alive before this is
// called.
QDateTime localDay(int month, int day)
{
    return QDateTime(QDate(2025, month, day), QTime(0, 0), Qt::LocalTime);
}

// A fresh id on every call keeps two shoots apart even when their dates and clients are the same.
Project::Shoot shoot(const QDateTime &date, const QString &clients, const QString &kind = QStringLiteral("Wedding"),
    std::optional<qint64> days = {})
{
    return Project::Shoot{QUuid::createUuid(), date, clients, kind, QString(), days};
}

class Season : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here also skips the test body, so the tests can count on the drive.
        if (!m_drive.isMounted())
            GTEST_SKIP() << m_drive.reason().toStdString();
        m_project.name = QStringLiteral("Weddings 2025");
        m_project.wedding = true;
        m_project.rawsAndFinals = true;
        m_project.folder = m_root.filePath("Weddings");
        m_project.backupPath = m_drive.filePath("Backup/Weddings");
        m_project.shoots = QList<Project::Shoot>{shoot(localDay(6, 14), "Ann & Bo"), shoot(localDay(7, 1), "Cy")};
        QDir().mkpath(m_project.folder);
        m_project.save();
        m_location = m_project.makeLocation(m_drive.filePath("Second"));
        m_project.locations = QStringList{m_location};
        m_project.makeFolders();
        // The same project seen from the second location: home points back to its own folder, and
        // the same shoot folders are made under the location.
        Project atLocation = m_project;
        atLocation.home = m_project.folder;
        atLocation.folder = m_location;
        atLocation.makeFolders();
        // The backup gets its shoot folder by hand, since makeFolders is run for the project and
        // the location.
        QDir().mkpath(m_project.backupPath.value() + "/RAWS/2025-06-14 Ann & Bo");
        TestFiles::put(m_project.folder + "/RAWS/2025-06-14 Ann & Bo/IMG_1.CR3", "raw");
    }
    // The shared queue outlives a test, and a job left pending in it would hold back renames in
    // the next one.
    void TearDown() override { BackupQueue::setShared(nullptr); }

    // The parents that must change together: if one folder can't be renamed, none of the four may
    // be.
    QStringList shootFolders() const
    {
        return {m_project.folder + "/RAWS", m_location + "/RAWS", m_project.folder + "/FINALS",
            m_project.backupPath.value() + "/RAWS"};
    }
    void expectAllNamed(const QString &name) const
    {
        for (const QString &parent : shootFolders())
            EXPECT_TRUE(QFileInfo(parent + u'/' + name).isDir()) << (parent + u'/' + name).toStdString();
    }
    // Copying the list keeps the ids, so the first shoot is still the same shoot with another
    // date. The project itself is untouched until changeShoots gets the list.
    QList<Project::Shoot> movedByADay() const
    {
        QList<Project::Shoot> changed = *m_project.shoots;
        changed[0].date = localDay(6, 15);
        return changed;
    }

    // Declared first, so the zone is set before the other members are built and put back after
    // they are gone.
    ScopedTimeZone m_zone{"Europe/London"};
    QTemporaryDir m_root;
    TmpfsMount m_drive{8 * 1024 * 1024};
    Project m_project;
    QString m_location;
};

TEST_F(Season, aNewDateRenamesTheShootInEveryParent)
{
    EXPECT_EQ(m_project.changeShoots(movedByADay()), QStringList());
    expectAllNamed("2025-06-15 Ann & Bo");
    EXPECT_TRUE(QFile::exists(m_project.folder + "/RAWS/2025-06-15 Ann & Bo/IMG_1.CR3"));
    // The location's own finals are no parent of shoots.
    EXPECT_TRUE(QFileInfo(m_location + "/FINALS/2025-06-14 Ann & Bo").isDir());
    EXPECT_EQ(m_project.shoots->first().date, localDay(6, 15));
    EXPECT_EQ(m_project.firstDay, localDay(6, 15));
    // Both ends count: 15 to 30 June is 16 days, and the shoot on 1 July makes 17.
    EXPECT_EQ(m_project.days, 17);
}

TEST_F(Season, aPendingBackupKeepsEveryFolderAndTheOldName)
{
    const std::shared_ptr<BackupQueue> queue = BackupQueue::create(m_root.filePath("journal.txt"));
    // Held, the queue keeps the job pending for as long as the checks need it.
    queue->hold();
    BackupQueue::setShared(queue);
    BackupJob job;
    job.source = m_project.folder + "/RAWS/2025-06-14 Ann & Bo/IMG_1.CR3";
    job.target = m_project.backupPath.value() + "/RAWS/2025-06-14 Ann & Bo/IMG_1.CR3";
    job.size = 3;
    queue->add({job});
    EXPECT_EQ(m_project.changeShoots(movedByADay()),
        QStringList{"2025-06-14 Ann & Bo (still being copied or backed up: rename it once that's finished)"});
    expectAllNamed("2025-06-14 Ann & Bo");
    EXPECT_EQ(m_project.shoots->first().folderName(), "2025-06-14 Ann & Bo");
    EXPECT_EQ(m_project.firstDay, localDay(6, 15)); // the season follows the date asked for
    queue->release();
}

TEST_F(Season, aCopyInProgressKeepsTheFolder)
{
    // One unfinished copy, below the shoot's folder and in one parent only, is enough to hold back
    // all four.
    TestFiles::put(m_location + "/RAWS/2025-06-14 Ann & Bo/deep/.kv-partial-1", "x");
    EXPECT_EQ(m_project.changeShoots(movedByADay()).size(), 1);
    expectAllNamed("2025-06-14 Ann & Bo");
}

TEST_F(Season, aRefusedMovePutsBackTheOthers)
{
    const QString locked = m_project.folder + "/FINALS/2025-06-14 Ann & Bo";
    // The other parents can still be renamed, so any that were moved before this one refuses have
    // to be moved back.
    ImmutableFile guard(locked);
    if (!guard.isSet())
        GTEST_SKIP() << "chattr +i is refused here";
    EXPECT_EQ(m_project.changeShoots(movedByADay()), QStringList{"2025-06-14 Ann & Bo"});
    expectAllNamed("2025-06-14 Ann & Bo");
    for (const QString &parent : shootFolders())
        EXPECT_FALSE(QFile::exists(parent + "/2025-06-15 Ann & Bo"));
    EXPECT_EQ(m_project.shoots->first().folderName(), "2025-06-14 Ann & Bo");
}

TEST_F(Season, aTakenNameLeavesTheShoot)
{
    // The new name is taken on the backup alone, yet the project and the location keep the old one
    // too.
    QDir().mkpath(m_project.backupPath.value() + "/RAWS/2025-06-15 Ann & Bo");
    EXPECT_EQ(m_project.changeShoots(movedByADay()),
        QStringList{"2025-06-14 Ann & Bo (a folder called 2025-06-15 Ann & Bo is already there)"});
    expectAllNamed("2025-06-14 Ann & Bo");
}

TEST_F(Season, sharedIdsAndImpossibleDaysAreRefusedWhole)
{
    const QList<Project::Shoot> before = *m_project.shoots;
    QList<Project::Shoot> twins = movedByADay();
    twins[1].id = twins[0].id;
    EXPECT_EQ(m_project.changeShoots(twins).size(), 1);
    // Both values lie outside the accepted range. The date change sent along with them is valid
    // but must not be applied either.
    for (const qint64 days : {0, 10000}) {
        QList<Project::Shoot> changed = movedByADay();
        changed[0].days = days;
        EXPECT_EQ(m_project.changeShoots(changed).size(), 1);
    }
    EXPECT_EQ(*m_project.shoots, before);
    expectAllNamed("2025-06-14 Ann & Bo");
}

TEST(SeasonDates, fitAndLightroomNames)
{
    ScopedTimeZone zone("Europe/London");
    Project project;
    project.firstDay = localDay(1, 1);
    project.days = 4;
    // Without shoots there is nothing to fit to, so the days stay as set.
    project.fitSeason();
    EXPECT_EQ(project.days, 4);
    project.shoots = QList<Project::Shoot>{shoot(localDay(6, 20).addSecs(3600 * 15), "Cy", "Wedding", 3),
        shoot(localDay(6, 10), "Ann/Bo: Two", "wedding"), shoot(localDay(6, 1), "", "Engagement")};
    project.fitSeason();
    EXPECT_EQ(project.firstDay, localDay(6, 1));
    // From 1 to 20 June is 20 days. Neither the 15:00 start nor the 3 days given to the last shoot
    // lengthens the season.
    EXPECT_EQ(project.days, 20);
    // Slash and colon both become hyphens in a folder name, while the set name below keeps the
    // colon and writes the slash as {slash}. The lower-case kind is part of the name, unlike the
    // "Wedding" of the season above.
    EXPECT_EQ(project.shoots->at(1).folderName(), "2025-06-10 Ann-Bo- Two wedding");
    EXPECT_EQ(Project::weddingSetName(project.shoots->at(1)), "Ann{slash}Bo: Two wedding 10{slash}06{slash}25");
    const QStringList paths = project.weddingCollectionPaths();
    ASSERT_EQ(paths.size(), 12);
    // The paths run by date, so the shoot of 1 June comes first although it was given last. Its
    // empty clients read as "Clients".
    EXPECT_EQ(paths.first(), "Clients Engagement 01{slash}06{slash}25/1st Pass");
    EXPECT_EQ(paths.last(), "Cy 20{slash}06{slash}25/Highlights{slash}Promo");
    const std::optional<Project::Shoot> read =
        Project::Shoot::fromFolderName("2025-06-01 Ann Other Engagement", QUuid::createUuid(), project.shoots->first());
    ASSERT_TRUE(read);
    // The kind is taken from "Other" in the middle and not from the "Engagement" at the end, and
    // the clients stop before it.
    EXPECT_EQ(read->kind, "Other");
    EXPECT_EQ(read->clients, "Ann");
}

} // namespace
