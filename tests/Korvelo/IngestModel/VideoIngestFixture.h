#pragma once

#include "Korvelo/IngestModel/Video/VideoIngestModel.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/FakeMount.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestVideos.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

// Every video ingest test starts from empty settings, its own ledger and a machine with
// the system disk alone mounted; cards are real folders of real clips, "mounted" through
// the fake mount table when a test needs a volume.
class VideoIngestFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        for (const QString &key : {"videoIngestProject", "videoIngestDestination", "videoIngestBackup", "cameraOwners",
                                   "cameraLabels", "currentProject", "projects"})
            Defaults::standard().remove(key);
        Defaults::standard().setValue("ingestLedger", path("ledger.txt"));
        Volumes::shared().setFakeMounts({fakeMount(QStringLiteral("/"), QStringLiteral("ext4"))});
    }

    void TearDown() override
    {
        Volumes::shared().useRealMounts();
        Defaults::standard().remove("ingestLedger");
        Defaults::standard().remove("cameraOwners");
    }

    QString path(const QString &relative) const { return QDir(m_temp.path()).filePath(relative); }

    // A short real clip, its modification time (what the card's capture date is) set.
    static void clip(const QString &file, const QDateTime &modified = QDateTime(QDate(2025, 6, 14), QTime(12, 0)))
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (!QFile::exists(sample()))
            TestVideos::plain(sample(), QStringLiteral("blue"), QSize(64, 48), 0.5);
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(sample(), file));
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadWrite));
        ASSERT_TRUE(written.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    // A Sony card: a clip and the sidecar that names its camera.
    void sonyCard(const QString &root, const QStringList &clips = {QStringLiteral("C0001")})
    {
        for (const QString &name : clips) {
            clip(root + "/PRIVATE/M4ROOT/CLIP/" + name + ".MP4");
            TestFiles::put(root + "/PRIVATE/M4ROOT/CLIP/" + name + "M01.XML",
                           R"(<NonRealTimeMeta><Device manufacturer="Sony" modelName="ILCE-7SM3" serialNo="S01A1A2B"/></NonRealTimeMeta>)");
        }
    }

    // Starts the ticked cards into the model's folders and waits for the run's end.
    static bool ingest(VideoIngestModel &model)
    {
        model.start();
        return model.running() && Wait::until([&] { return model.finished() && !model.writingReports(); }, std::chrono::seconds(60));
    }

    static bool allRead(const VideoIngestModel &model, int count)
    {
        return Wait::until([&] {
            const auto &cards = model.cards();
            return cards.size() == count
                && std::all_of(cards.cbegin(), cards.cend(), [](const auto &card) { return card.files.has_value(); });
        });
    }

private:
    static QString sample()
    {
        static const QTemporaryDir folder;
        return QDir(folder.path()).filePath(QStringLiteral("sample.mp4"));
    }

    QTemporaryDir m_temp;
};
