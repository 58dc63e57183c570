// Live Ingest waits three seconds of quiet before each round: these tests wait on real
// settle timers.
#include "Korvelo/IngestModel/LiveIngest.h"
#include "tests/Korvelo/IngestModel/RunFixture.h"

#include <QDirIterator>

namespace {

// A folder ingest with Live Ingest on that has copied its folder once and now watches it.
class IngestLive : public RunFixture
{
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        m_model = std::make_unique<IngestModel>();
        m_rounds = std::make_unique<QSignalSpy>(&m_model->live(), &LiveIngest::roundStarted);
        m_settling = std::make_unique<QSignalSpy>(&m_model->live(), &LiveIngest::settling);
        m_folder = fillCard(m_base + "/Tether", 2);
        m_model->setPmSourceKind(IngestModel::SourceKind::folders);
        m_model->options().setPrimary(m_base + "/Dest");
        m_model->options().setLiveIngest(true);
        ASSERT_TRUE(readAndPlanned(*m_model, {m_folder}));
        m_model->requestStart();
        ASSERT_TRUE(finished(*m_model));
        ASSERT_TRUE(m_model->live().isWatching());
        // The first check, three seconds after watching began, finds nothing new.
        ASSERT_TRUE(m_rounds->wait(10000));
        ASSERT_TRUE(settled(*m_model));
        ASSERT_FALSE(m_model->isRunning());
    }

    void addPhoto(const QString &name)
    {
        Fixtures::JpegFields fields;
        fields.dateTimeOriginal = QStringLiteral("2024:06:14 11:00:00");
        Fixtures::writeJpeg(m_folder + "/DCIM/100CANON", name, fields);
    }

    int copies() const
    {
        int count = 0;
        QDirIterator it(m_base + "/Dest", QDir::Files, QDirIterator::Subdirectories);
        for (; it.hasNext(); it.next())
            ++count;
        return count;
    }

    void TearDown() override
    {
        m_model.reset();
        RunFixture::TearDown();
    }

    QString m_folder;
    std::unique_ptr<IngestModel> m_model;
    std::unique_ptr<QSignalSpy> m_rounds;
    std::unique_ptr<QSignalSpy> m_settling;
};

} // namespace

TEST_F(IngestLive, photosArrivingOneAfterAnotherAreIngestedInOneRoundOnceTheySettle)
{
    EXPECT_EQ(m_model->live().status(), "Live Ingest is watching Tether. New photos are copied as they arrive.");
    for (const QString name : {"NEW_1.JPG", "NEW_2.JPG", "NEW_3.JPG"}) {
        m_settling->clear();
        addPhoto(name);
        // Each report starts the settle time again; no round starts meanwhile.
        ASSERT_TRUE(m_settling->wait(10000));
        EXPECT_EQ(m_rounds->count(), 1);
    }
    ASSERT_TRUE(m_rounds->wait(10000));
    ASSERT_TRUE(Wait::until([&] { return m_model->live().copied() == 3 && !m_model->live().isRound(); }, std::chrono::seconds(30)));
    EXPECT_EQ(m_rounds->count(), 2);
    EXPECT_EQ(copies(), 5);
    EXPECT_EQ(m_model->live().status(), "Live Ingest is watching Tether. 3 new photos copied so far.");
}

TEST_F(IngestLive, aChangeWhileARunCopiesWaitsForTheRunToEnd)
{
    m_model->setRunState(true, false); // another ingest of this window is copying
    addPhoto("NEW_1.JPG");
    ASSERT_TRUE(m_settling->wait(10000));
    m_settling->clear();
    // The settle time runs out during the run: it starts again instead of a round.
    ASSERT_TRUE(m_settling->wait(10000));
    EXPECT_EQ(m_rounds->count(), 1);
    m_model->setRunState(false, true);
    ASSERT_TRUE(m_rounds->wait(10000));
    ASSERT_TRUE(Wait::until([&] { return m_model->live().copied() == 1 && !m_model->live().isRound(); }, std::chrono::seconds(30)));
    EXPECT_EQ(m_model->live().status(), "Live Ingest is watching Tether. 1 new photo copied so far.");
}

TEST_F(IngestLive, aWatchedFolderThatVanishesStartsNothing)
{
    QDir(m_folder).removeRecursively();
    ASSERT_TRUE(m_rounds->wait(10000));
    ASSERT_TRUE(settled(*m_model));
    EXPECT_FALSE(m_model->isRunning());
    EXPECT_EQ(copies(), 2);
}

TEST_F(IngestLive, switchingOffClearsTheStatusAndTheWatchAtOnce)
{
    m_model->options().setLiveIngest(false);
    EXPECT_FALSE(m_model->live().isWatching());
    EXPECT_FALSE(m_model->live().status());
    EXPECT_FALSE(m_model->live().isSettling());
    EXPECT_TRUE(m_model->live().folders().isEmpty());
}
