// What follows the end of a run outside the ingest: the copies opened in the main
// window's contact sheet, the project marked ingested, the news posted to the program and
// the measured copy speed kept for the next time-left estimate.
#include "tests/Korvelo/IngestModel/RunFixture.h"

#include "KorveloCore/Ingest/Planning/IngestPlanner.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Desktop/Notifications.h"

#include <memory>

namespace {

// Keeps everything the run reports as lists, so a test compares them whole: folders opened twice
// or news posted twice fail just as none at all does. One fixture object serves all the rows of a
// looping test, which is why those loops clear both lists themselves.
class IngestAfterRun : public RunFixture
{
protected:
    struct Opened
    {
        QStringList folders;
        bool recursive = false;
        friend bool operator==(const Opened &, const Opened &) = default;
    };

    // settingsKeys() does not name the speed key, so a speed written by a test here has to be
    // taken out separately.
    void TearDown() override
    {
        Defaults::standard().remove(IngestRunner::speedKey);
        RunFixture::TearDown();
    }

    // Records what the run opens in the contact sheet and the folders of its news.
    void listen(IngestModel &model)
    {
        // The callbacks write into the fixture, which outlives the models because those are locals
        // of the test bodies.
        model.runner().setOnOpenInKorvelo(
            [this](const QStringList &folders, bool recursive) { m_opened.append({folders, recursive}); });
        Notifications::center().observe(IngestModel::ingested, &model, [this](const Notification &notice) {
            m_news.append(notice.userInfo.value("folders").toStringList());
        });
    }

    QList<Opened> m_opened;
    QList<QStringList> m_news;
};

// State and total stay at their defaults: the speed rows differ only in bytes and span.
SourceProgress progress(std::int64_t bytes, const QDateTime &started, const std::optional<QDateTime> &finished)
{
    SourceProgress p;
    p.bytesDone = bytes;
    p.started = started;
    p.finished = finished;
    return p;
}

} // namespace

TEST_F(IngestAfterRun, aCompleteProjectRunIsMarkedIngestedOpensWhatItCopiedAndTellsTheProgram)
{
    for (const bool openWhenDone : {true, false}) {
        SCOPED_TRACE(openWhenDone ? "open when done" : "left closed");
        m_opened.clear();
        m_news.clear();
        const Project p = project(openWhenDone ? "Summit" : "Gala");
        // Cleared in each pass, so a current project found after the run cannot be left over from
        // earlier.
        ProjectStore::setCurrent(std::nullopt);
        IngestModel model;
        model.options().setOpenCopiedWhenDone(openWhenDone);
        model.setProject(p);
        ASSERT_TRUE(readAndPlanned(model, {fillCard(m_base + "/Card-" + p.name, 2)}));
        // A project is blocked while one of its cameras has no owner, so the names must be in
        // before the blockers are checked.
        ASSERT_TRUE(ownersNamed(model));
        ASSERT_TRUE(model.blockers().isEmpty()) << model.blockers().join('\n').toStdString();
        // Asked before the start, so what gets opened is held against the folders the plan
        // promised.
        const QStringList copiedInto = model.runner().copiedFolders(*model.settings());
        ASSERT_FALSE(copiedInto.isEmpty());
        listen(model);
        model.requestStart();
        ASSERT_TRUE(finished(model));

        EXPECT_FALSE(model.runner().incomplete());
        ASSERT_TRUE(model.project());
        EXPECT_TRUE(model.project()->ingested);
        // Loaded afresh from the folder, because the model's own copy could be marked without the
        // mark having been saved.
        const std::optional<Project> stored = Project::load(p.folder);
        ASSERT_TRUE(stored);
        EXPECT_TRUE(stored->ingested) << "the project's file says so too";
        if (openWhenDone) {
            EXPECT_EQ(m_opened, (QList<Opened>{{copiedInto, true}}));
            ASSERT_TRUE(ProjectStore::current());
            EXPECT_EQ(ProjectStore::current()->folder, p.folder) << "the sheet opens on the project";
        } else {
            EXPECT_TRUE(m_opened.isEmpty());
        }
        // The news goes out whether or not anything is opened, and carries the project's folder
        // instead of the folders copied into.
        EXPECT_EQ(m_news, (QList<QStringList>{{p.folder}}));
    }
}

TEST_F(IngestAfterRun, aFolderRunOpensItsJobFoldersAsAskedOnceItHasEnded)
{
    using ContactSheets = IngestOptions::ContactSheets;
    using SourceStructure = IngestModel::SourceStructure;
    // The sheet is to open with subfolders only where the card's folders are kept, since the
    // photos then lie below the job folder. In the "never" row the last value goes unused.
    const struct
    {
        const char *name;
        ContactSheets sheets;
        SourceStructure structure;
        bool opened;
        bool recursive;
    } rows[] = {
        {"flat", ContactSheets::after, SourceStructure::ignore, true, false},
        {"card folders kept", ContactSheets::after, SourceStructure::preserve, true, true},
        {"never", ContactSheets::never, SourceStructure::ignore, false, false},
    };
    // Goes up by two a row because each card gets two photos: the rows pass 2, 4 and 6.
    int firstSecond = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        m_opened.clear();
        m_news.clear();
        IngestModel model;
        folderIngest(model, m_base + "/Dest-" + row.name, m_base + "/Backup-" + row.name);
        model.options().setPmContactSheets(row.sheets);
        model.options().setPmStructure(row.structure);
        // Photos of their own: the ledger knows the last row's as copied.
        ASSERT_TRUE(readAndPlanned(model, {fillCard(m_base + "/Card-" + row.name, 2, firstSecond += 2)}));
        ASSERT_TRUE(model.blockers().isEmpty()) << model.blockers().join('\n').toStdString();
        // One list serves both checks below: without a project, the news names the job folders
        // too.
        const QStringList jobFolders = IngestPlanner::jobFolders(model.plans(), *model.settings());
        ASSERT_FALSE(jobFolders.isEmpty());
        listen(model);
        model.requestStart();
        ASSERT_TRUE(finished(model));

        if (row.opened)
            EXPECT_EQ(m_opened, (QList<Opened>{{jobFolders, row.recursive}}));
        else
            EXPECT_TRUE(m_opened.isEmpty());
        EXPECT_EQ(m_news, (QList<QStringList>{jobFolders}));
        EXPECT_FALSE(model.project());
    }
}

TEST_F(IngestAfterRun, aShortRunLeavesTheStoredSpeedAlone)
{
    // A value planted beforehand shows that the run neither overwrote nor removed it.
    Defaults::standard().setValue(IngestRunner::speedKey, 42.0);
    IngestModel model;
    folderIngest(model, m_base + "/Dest", m_base + "/Backup");
    ASSERT_TRUE(readAndPlanned(model, {fillCard(m_base + "/Card", 2)}));
    model.requestStart();
    ASSERT_TRUE(finished(model));
    ASSERT_TRUE(model.sources().first().progress);
    // Both times being set rules out a missing start or end as the reason why no speed was stored.
    EXPECT_TRUE(model.sources().first().progress->started);
    EXPECT_TRUE(model.sources().first().progress->finished);
    EXPECT_EQ(IngestRunner::speed(), 42.0);
}

TEST_F(IngestAfterRun, theSpeedIsTheBytesOfAllCardsOverTheirWholeSpan)
{
    const QDateTime t0(QDate(2024, 6, 14), QTime(10, 0));
    // Bytes are summed and divided by the time from the earliest start to the latest finish, in
    // millions a second. The overlapping cards give 1,200 MB over 12 s, so 100; adding up their
    // own times, 6 and 10 s, would give 75. Without a finish, or with a span of zero, there is
    // nothing to divide by.
    const struct
    {
        const char *name;
        QList<SourceProgress> cards;
        std::optional<double> megabytesPerSecond;
    } rows[] = {
        {"one card, 10 s", {progress(1'000'000'000, t0, t0.addSecs(10))}, 100.0},
        {"two cards overlapping",
         {progress(600'000'000, t0, t0.addSecs(6)), progress(600'000'000, t0.addSecs(2), t0.addSecs(12))},
         100.0},
        {"half a gigabyte measures the start, not the copy", {progress(500'000'000, t0, t0.addSecs(1))}, std::nullopt},
        {"never finished", {progress(900'000'000, t0, std::nullopt)}, std::nullopt},
        {"finished as it started", {progress(900'000'000, t0, t0)}, std::nullopt},
    };
    for (const auto &row : rows) {
        IngestModel::Sources sources;
        for (const SourceProgress &card : row.cards) {
            IngestSource source;
            source.progress = card;
            sources.append(source);
        }
        // Compared exactly, which works because the rows divide into whole numbers.
        EXPECT_EQ(IngestRunner::measuredSpeed(sources), row.megabytesPerSecond) << row.name;
    }
}
