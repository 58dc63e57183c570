/*
 * Builds small folders of photos in a temporary place and checks the summary SelectsOverview::make
 * computes from a list of picks: a row for a destination folder with its new and already present
 * files, and the collections to be filled. The fixture supplies the project and writes the picks
 * to disk before make sees them. The tests of the catalogue and backup sentences work from plain
 * values, with the current time passed in, so they don't depend on the clock.
 */
#include "KorveloCore/Selects/SelectsOverview.h"

#include "KorveloCore/Selects/Selects.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// GoogleTest makes a new fixture object for each test, so each gets its own temporary folder and
// files of one test can't change another's counts.
class SelectsOverviewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        project.name = QStringLiteral("Gala");
        project.folder = temp.filePath("Gala");
        project.days = 2;
    }

    // Writes the file before it returns the Photo of the same absolute path, so a pick is on disk
    // by the time make gets it.
    Photo photo(const QString &relative, const QByteArray &bytes)
    {
        TestFiles::put(project.folder + u'/' + relative, bytes);
        return Photo(project.folder + u'/' + relative);
    }

    QTemporaryDir temp;
    Project project;
};

// Five picks of one batch, two of them copied before with the same bytes: one row, three
// new and two already there; "Day 9" sorts before "Day 10".
TEST_F(SelectsOverviewTest, RowsCountNewAndAlreadyThereInFileManagerOrder)
{
    QList<Photo> picked;
    // The number is the file's whole content, so the "1" and "2" put into Selects below equal the
    // first two picks byte for byte.
    for (int i = 1; i <= 5; ++i)
        picked.append(photo(QStringLiteral("Day 10/02 Dinner/Card/IMG_%1.JPG").arg(i), QByteArray::number(i)));
    picked.append(photo("Day 9/01 Speeches/Card/IMG_9.JPG", "nine"));
    // This pick lies in a Selects folder already. It is the seventh pick, yet the plan holds six
    // and no row counts it.
    picked.append(photo("Day 9/Selects/IMG_0.JPG", "in selects already"));
    TestFiles::put(project.folder + "/Day 10/02 Dinner/Selects/IMG_1.JPG", "1");
    TestFiles::put(project.folder + "/Day 10/02 Dinner/Selects/IMG_2.JPG", "2");

    const SelectsOverview overview = SelectsOverview::make(picked, project);
    EXPECT_EQ(overview.plan.size(), 6);
    EXPECT_EQ(overview.updated(), 2);
    // After the folder come the new files and those already there: five Day 10 picks less two
    // copied before give 3 and 2.
    const QList<SelectsOverview::Destination> rows{{"Day 9 \u203A 01 Speeches \u203A Selects", 1, 0},
                                                  {"Day 10 \u203A 02 Dinner \u203A Selects", 3, 2}};
    EXPECT_EQ(overview.destinations, rows);
    EXPECT_EQ(overview.collections,
              (QStringList{"Batches \u203A Day 9 \u203A Batch1", "Batches \u203A Day 10 \u203A Batch2"}));
}

TEST_F(SelectsOverviewTest, OutsideAProjectRowsCarryWholePathsAndThereAreNoCollections)
{
    const Photo loose = photo("Card/IMG_1.JPG", "x");
    const SelectsOverview overview = SelectsOverview::make({loose}, std::nullopt);
    ASSERT_EQ(overview.destinations.size(), 1);
    // Selects stands beside the Card folder, not inside it.
    EXPECT_EQ(overview.destinations.first().folder, project.folder + "/Selects");
    EXPECT_TRUE(overview.collections.isEmpty());
    EXPECT_EQ(SelectsOverview::backupLine(std::nullopt), "Not in a project: no backup is made.");
}

TEST(SelectsOverviewLines, TheCatalogueCountsOpenWhileTheReportIsYoungerThanNinetySeconds)
{
    const QDateTime now(QDate(2026, 6, 14), QTime(12, 0), Qt::UTC);
    const QString chosen = QStringLiteral("/work/Summer Wedding.lrcat");
    LightroomLink::Settings lr;
    lr.catalog = chosen;
    const struct
    {
        const char *name;
        std::optional<QString> catalog;
        std::optional<QString> open;
        int age;
        SelectsOverview::CatalogState state;
    } rows[] = {
        {"none chosen", std::nullopt, chosen, 0,
         {"No catalogue chosen: the photos wait for the catalogue linked to this project.", false}},
        {"open at 89 s", chosen, chosen, 89, {"Open in Lightroom now: Import opens as soon as the copies are checked.", true}},
        {"gone at 90 s", chosen, chosen, 90,
         {"Lightroom isn't open. Import opens when you open Summer Wedding in it.", false}},
        {"another open", chosen, "/work/Other.lrcat", 10,
         {"Lightroom has Other open. Import opens when you open Summer Wedding.", false}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        lr.catalog = row.open;
        // Reckoned back from the fixed noon, so an age of 89 gives 11:58:31. One second more and
        // the report is too old.
        lr.seen = now.addSecs(-row.age);
        EXPECT_EQ(SelectsOverview::catalogState(row.catalog, lr, now), row.state);
    }
}

TEST(SelectsOverviewLines, TheBackupLineNamesTheDriveOrThisComputer)
{
    Project project;
    project.folder = QStringLiteral("/tmp/Harbour");
    EXPECT_EQ(SelectsOverview::backupLine(project), "This project has no backup.");
    project.backupPath = QStringLiteral("/root/Backups/Harbour");
    EXPECT_EQ(SelectsOverview::backupLine(project),
              "Backed up to this computer, checked the same way as an ingest.");
}

} // namespace
