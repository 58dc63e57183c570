#pragma once

#include "Korvelo/IngestModel/LiveIngest.h"
#include "tests/Korvelo/IngestModel/RunFixture.h"
#include "tests/support/ChosenFolder.h"

#include <QDirIterator>

// A folder ingest with Live Ingest on that has copied its folder once and now watches it;
// its first check, a settle time after watching began, has found nothing new.
class LiveFixture : public RunFixture
{
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        m_model = std::make_unique<IngestModel>();
        m_model->live().setSettleTime(settleTime());
        m_rounds = std::make_unique<QSignalSpy>(&m_model->live(), &LiveIngest::roundStarted);
        m_settling = std::make_unique<QSignalSpy>(&m_model->live(), &LiveIngest::settling);
        m_folder = fillCard(m_base + "/Tether", 2);
        m_model->setPmSourceKind(IngestModel::SourceKind::folders);
        m_model->options().setPrimary(chosenFolder(m_base + "/Dest"));
        m_model->options().setLiveIngest(true);
        ASSERT_TRUE(readAndPlanned(*m_model, {m_folder}));
        m_model->requestStart();
        ASSERT_TRUE(finished(*m_model));
        ASSERT_TRUE(m_model->live().isWatching());
        ASSERT_TRUE(rounds(1));
        ASSERT_TRUE(settled(*m_model));
        ASSERT_FALSE(m_model->isRunning());
    }

    void TearDown() override
    {
        m_model.reset();
        RunFixture::TearDown();
    }

    // The quiet time the watch waits for before each round.
    virtual int settleTime() const { return LiveIngest::liveSettleMs; }

    bool rounds(int count) const
    {
        return Wait::until([&] { return m_rounds->count() >= count; }, std::chrono::seconds(30));
    }

    bool roundDone(int copied) const
    {
        return Wait::until([&] { return m_model->live().copied() == copied && !m_model->live().isRound(); },
                           std::chrono::seconds(30));
    }

    // A photo of the shoot, written where the camera's software puts it.
    QString addPhoto(const QString &name, const QString &folder = {}) const
    {
        Fixtures::JpegFields fields;
        fields.dateTimeOriginal = QStringLiteral("2024:06:14 11:00:00");
        return Fixtures::writeJpeg(folder.isEmpty() ? m_folder + "/DCIM/100CANON" : folder, name, fields);
    }

    int copies() const
    {
        int count = 0;
        QDirIterator it(m_base + "/Dest", QDir::Files, QDirIterator::Subdirectories);
        for (; it.hasNext(); it.next())
            ++count;
        return count;
    }

    QString m_folder;
    std::unique_ptr<IngestModel> m_model;
    std::unique_ptr<QSignalSpy> m_rounds;
    std::unique_ptr<QSignalSpy> m_settling;
};
