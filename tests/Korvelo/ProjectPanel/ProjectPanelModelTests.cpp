/*
 * Checks how ProjectPanelModel turns a project folder on disk into day folders, other folders,
 * photo counts and thumbnails. Both folder lists are ready once the model is constructed, so the
 * listing tests read them straight away. Counts come later, one folder at a time, each announced
 * by folderChanged, and passEnds() waits for the last. Tests therefore make their folders before
 * the model and connect to the signal before they wait.
 */
#include "Korvelo/ProjectPanel/ProjectPanelModel.h"

#include "tests/Korvelo/ProjectPanel/PanelProjects.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QStringList titles(const QList<ProjectPanelModel::Folder> &folders)
{
    QStringList list;
    for (const auto &folder : folders)
        list.append(folder.title);
    return list;
}

// A cancelled pass ends too, so a true result alone doesn't show that every folder has a count.
bool passEnds(const ProjectPanelModel &model)
{
    return Wait::until([&] { return !model.isCounting(); });
}

struct OthersCase
{
    const char *name;
    bool rawsAndFinals;
    QStringList folders; // relative to the project folder
    // Expected titles, in the order the model must give them.
    QStringList others;
};

class ProjectPanelOthers : public testing::TestWithParam<OthersCase>
{
};

TEST_P(ProjectPanelOthers, ListsTheProjectsOtherFoldersInPlainOrder)
{
    const OthersCase &row = GetParam();
    PanelProjects projects;
    for (const QString &folder : row.folders)
        projects.makeFolder(folder);
    const ProjectPanelModel model(projects.event(3, row.rawsAndFinals));
    EXPECT_EQ(titles(model.others()), row.others);
    for (const auto &other : model.others()) {
        EXPECT_TRUE(other.subtitle.isEmpty());
        EXPECT_FALSE(other.count.has_value()) << "other folders are never counted";
    }
}

// RAWS and hidden folders are left out, and FINALS is replaced by its subfolders when it has some:
// Web and Print become "FINALS › Print" and "FINALS › Web", sorted after "Admin". The name is
// matched by case, so "finals" stays one plain folder. With the RAWs in the project folder itself,
// its subfolders count as days and no other folders are listed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectPanelOthers,
    testing::Values(
        OthersCase{"FinalsSubfolders", true,
                   {"RAWS/Day 1", "FINALS/Web", "FINALS/Print", "Admin", ".hidden"},
                   {"Admin", "FINALS \u203A Print", "FINALS \u203A Web"}},
        OthersCase{"EmptyFinals", true, {"RAWS/Day 1", "FINALS", "Admin"}, {"Admin", "FINALS"}},
        OthersCase{"LowercaseFinalsIsPlain", true, {"RAWS", "finals/Web"}, {"finals"}},
        OthersCase{"RawsAreTheProjectFolder", false, {"Day 1", "Admin", "FINALS/Web"}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

struct SubtitleCase
{
    const char *name;
    const char *folder;
    const char *subtitle;
};

class ProjectPanelDaySubtitle : public testing::TestWithParam<SubtitleCase>
{
};

// "Day N" is dated N - 1 days after the first day: "Day 3" gives Friday 13 + 2 = Sunday 15 June,
// and "Day 0" the day before, Thursday 12. Leading zeros are accepted. A lowercase name, no blank,
// text after the number or a number beyond 64 bits gives an empty subtitle.
TEST_P(ProjectPanelDaySubtitle, DatesOnlyFoldersNamedDayAndANumber)
{
    const SubtitleCase &row = GetParam();
    PanelProjects projects;
    projects.makeFolder(QStringLiteral("RAWS/") + QString::fromUtf8(row.folder));
    const ProjectPanelModel model(projects.event());
    ASSERT_EQ(model.folders().size(), 1);
    EXPECT_EQ(model.folders().at(0).subtitle, QString::fromUtf8(row.subtitle));
}

// The first day is Friday 13 June 2025.
INSTANTIATE_TEST_SUITE_P(Cases, ProjectPanelDaySubtitle,
                         testing::Values(SubtitleCase{"Day3", "Day 3", "Sun 15 Jun"},
                                         SubtitleCase{"Day03", "Day 03", "Sun 15 Jun"},
                                         SubtitleCase{"Day1", "Day 1", "Fri 13 Jun"},
                                         SubtitleCase{"Day0", "Day 0", "Thu 12 Jun"},
                                         SubtitleCase{"LowercaseDay", "day 3", ""},
                                         SubtitleCase{"NoBlank", "Day3", ""},
                                         SubtitleCase{"Suffix", "Day 3b", ""},
                                         SubtitleCase{"TooFar", "Day 99999999999999999999", ""}),
                         [](const auto &info) { return std::string(info.param.name); });

// As plain text "Day 10" would come before "Day 2", so the first list passes only when the numbers
// are compared. Both sets of folders are made out of order, so the order of creation can't pass by
// luck.
TEST(ProjectPanelModel, OrdersDaysByNumberAndWeddingsLatestFirst)
{
    PanelProjects projects;
    for (const char *day : {"Day 10", "Day 2", "Day 1"})
        projects.makeFolder(QStringLiteral("RAWS/") + QLatin1String(day));
    EXPECT_EQ(titles(ProjectPanelModel(projects.event()).folders()),
              QStringList({"Day 1", "Day 2", "Day 10"}));

    // A second temporary project keeps the shoots apart from the day folders above.
    PanelProjects seasons;
    for (const char *shoot : {"2025-06-14 Smith", "2025-08-02 Jones", "2025-05-01 Lee"})
        seasons.makeFolder(QStringLiteral("RAWS/") + QLatin1String(shoot));
    EXPECT_EQ(titles(ProjectPanelModel(seasons.wedding()).folders()),
              QStringList({"2025-08-02 Jones", "2025-06-14 Smith", "2025-05-01 Lee"}));
}

TEST(ProjectPanelModel, LeavesOutNamesThatAreNotText)
{
    PanelProjects projects;
    const QString raws = projects.makeFolder(QStringLiteral("RAWS"));
    projects.makeFolder(QStringLiteral("RAWS/Day 1"));
    // The byte 0xff never occurs in valid UTF-8, so no QString can hold this name. That is why
    // mkdir() is called directly instead of makeFolder().
    ASSERT_EQ(::mkdir((QFile::encodeName(raws) + "/Day \xff").constData(), 0755), 0);
    TestFiles::put(raws + QStringLiteral("/notes.txt"), "not a folder");
    const ProjectPanelModel model(projects.event());
    EXPECT_EQ(titles(model.folders()), QStringList({"Day 1"}));
}

TEST(ProjectPanelModel, AnUnreadableRawFolderGivesNoTiles)
{
    PanelProjects projects; // no RAWS folder at all
    projects.makeFolder(QStringLiteral("Admin"));
    const ProjectPanelModel model(projects.event());
    EXPECT_TRUE(model.folders().isEmpty());
    EXPECT_EQ(titles(model.others()), QStringList({"Admin"}));
    // With nothing to count, the pass must be over without any wait.
    EXPECT_FALSE(model.isCounting());
}

TEST(ProjectPanelModel, CountsEachFolderWithUpToThreeThumbnails)
{
    PanelProjects projects;
    projects.addPhotos(QStringLiteral("RAWS/Day 1"), 2);
    projects.makeFolder(QStringLiteral("RAWS/Day 2"));
    projects.addPhotos(QStringLiteral("RAWS/Day 3"), 4);
    // Day 3 comes to 4 + 1 = 5: photos in a subfolder are counted with their day, but the five in
    // "Selects" are not.
    projects.addPhotos(QStringLiteral("RAWS/Day 3/Second shooter"), 1);
    projects.addPhotos(QStringLiteral("RAWS/Day 3/Selects"), 5);
    // A photo that can't be read is counted but makes no thumbnail.
    TestFiles::put(projects.folder() + QStringLiteral("/RAWS/Day 4/IMG_0001.JPG"), "\xFF\xD8\xFF\xE0 truncated");
    // A folder gone before its turn counts as empty.
    projects.addPhotos(QStringLiteral("RAWS/Day 5"), 2);

    ProjectPanelModel model(projects.event(5));
    // Removed only after the model has listed it, so Day 5 keeps its place at index 4 and gets a
    // count of 0.
    ASSERT_TRUE(QDir(projects.folder() + QStringLiteral("/RAWS/Day 5")).removeRecursively());
    QList<int> published;
    // Connected before the wait, so the first folder's signal isn't missed.
    QObject::connect(&model, &ProjectPanelModel::folderChanged, [&](int index) { published.append(index); });
    ASSERT_TRUE(passEnds(model));

    EXPECT_EQ(published, QList<int>({0, 1, 2, 3, 4}));
    const struct
    {
        qint64 count;
        qsizetype thumbs;
    } expected[] = {{2, 2}, {0, 0}, {5, 3}, {1, 0}, {0, 0}};
    for (int index = 0; index < 5; ++index) {
        const auto &folder = model.folders().at(index);
        SCOPED_TRACE(folder.title.toStdString());
        EXPECT_EQ(folder.count, expected[index].count);
        EXPECT_EQ(folder.thumbs.size(), expected[index].thumbs);
        for (const QImage &thumb : folder.thumbs)
            EXPECT_FALSE(thumb.isNull());
    }
}

// Setting the flag stops further folders from starting but doesn't drop the one in hand. It is set
// while folder 0 is being published, so folder 1 still arrives with its count, and folders 2 to 4
// keep no value at all, which differs from a count of 0.
TEST(ProjectPanelModel, CancellingPublishesTheFolderInHandAndCountsNoMore)
{
    PanelProjects projects;
    for (int day = 1; day <= 5; ++day)
        projects.addPhotos(QStringLiteral("RAWS/Day %1").arg(day), 1);
    ProjectPanelModel model(projects.event(5));
    QList<int> published;
    QObject::connect(&model, &ProjectPanelModel::folderChanged, [&](int index) {
        published.append(index);
        if (index == 0)
            model.cancelled = true; // the second folder is already being counted
    });
    ASSERT_TRUE(passEnds(model));
    EXPECT_EQ(published, QList<int>({0, 1}));
    EXPECT_EQ(model.folders().at(1).count, 1);
    for (int index = 2; index < 5; ++index)
        EXPECT_FALSE(model.folders().at(index).count.has_value());
}

// The first model is destroyed right after it is made, while its scan may still be running.
// Waiting for a whole pass of a second model gives that late result time to arrive, so a use of
// the destroyed model would show here.
TEST(ProjectPanelModel, AModelReleasedMidPassIsLeftAlone)
{
    PanelProjects projects;
    projects.addPhotos(QStringLiteral("RAWS/Day 1"), 3);
    auto model = std::make_unique<ProjectPanelModel>(projects.event(1));
    model.reset();
    // The scan in hand finishes on its own worker; its result finds no model.
    ProjectPanelModel next(projects.event(1));
    ASSERT_TRUE(passEnds(next));
    EXPECT_EQ(next.folders().at(0).count, 3);
}

// Ten items fit the stretches 0-2, 3-5 and 6-9 with the middles 1, 4 and 7. Five items fit 0, 1-2
// and 3-4, where the lower of two middles is taken: 0, 1 and 3. A list shorter than the number
// asked for comes back whole.
TEST(ProjectPanelModel, SpreadTakesTheMiddleOfEvenStretches)
{
    const QList<int> ten = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(ProjectPanelModel::spread(ten, 3), QList<int>({1, 4, 7}));
    EXPECT_EQ(ProjectPanelModel::spread(ten.first(5), 3), QList<int>({0, 1, 3}));
    EXPECT_EQ(ProjectPanelModel::spread(ten.first(2), 3), QList<int>({0, 1}));
    EXPECT_TRUE(ProjectPanelModel::spread(ten, 0).isEmpty());
}

} // namespace
