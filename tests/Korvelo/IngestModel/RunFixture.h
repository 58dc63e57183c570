#pragma once

#include "tests/Korvelo/IngestModel/ReplanFixture.h"

#include "Korvelo/Common/Desktop/Chime.h"
#include "Korvelo/IngestModel/IngestRunner.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Ingest/IngestRunFaults.h"
#include "KorveloCore/Projects/CameraOwners.h"
#include "KorveloCore/Photos/SequenceNumber.h"
#include "tests/KorveloCore/Ingest/FakeNameExpansion.h"
#include "tests/support/ChosenFolder.h"
#include "tests/support/TmpfsMount.h"

#include <QDateTime>

#include <memory>
#include <mutex>

// Ingest models that run: cards of real JPEGs, a backup queue of the test's own on a
// temporary journal, and a sequence number starting at 0001.
class RunFixture : public ReplanFixture
{
protected:
    void SetUp() override
    {
        ReplanFixture::SetUp();
        useQueue(m_base + QStringLiteral("/Journal/Pending backups.txt"));
        SequenceNumber::setCurrent(SequenceNumber{});
        // Every run ends with a chime; the test machines have no audio device to hear it.
        Chime::setPlayer([](const QString &) {});
    }

    void TearDown() override
    {
        if (m_queue)
            m_queue->waitUntilIdle();
        BackupQueue::setShared(nullptr);
        QCoreApplication::sendPostedEvents(); // chimes still queued
        Chime::setPlayer({});
        ReplanFixture::TearDown();
    }

    void useQueue(const QString &journal)
    {
        m_queue = BackupQueue::create(journal);
        BackupQueue::setShared(m_queue);
    }

    // A card's photos: DCIM/100CANON/IMG_0001.JPG on, one a second from 10:00 on 14 June 2024.
    static QString fillCard(const QString &root, int photos, int firstSecond = 0)
    {
        const QString folder = root + QStringLiteral("/DCIM/100CANON");
        QDir().mkpath(folder);
        const QDateTime first(QDate(2024, 6, 14), QTime(10, 0));
        for (int i = 0; i < photos; ++i) {
            Fixtures::JpegFields fields;
            fields.dateTimeOriginal = first.addSecs(firstSecond + i).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
            Fixtures::writeJpeg(folder, QStringLiteral("IMG_%1.JPG").arg(firstSecond + i + 1, 4, 10, QLatin1Char('0')),
                                fields);
        }
        return root;
    }

    // A folder ingest that renames by sequence number and backs up.
    void folderIngest(IngestModel &model, const QString &primary, const QString &backup)
    {
        model.setPmSourceKind(IngestModel::SourceKind::folders);
        model.options().setPrimary(chosenFolder(primary));
        model.options().setBackup(chosenFolder(backup));
        model.options().setPmSecondary(true);
        model.options().setPmRename(true);
        model.options().setRenameTemplate(QStringLiteral("{seqn}"));
    }

    // Names every camera of the plan, so a project ingest can file the photos.
    static bool ownersNamed(IngestModel &model)
    {
        for (const SourcePlan &plan : model.plans())
            for (const PlannedCopy &copy : plan.copies)
                if (!copy.source.serial.isEmpty())
                    CameraOwners::set(copy.source.serial, "Ann");
        model.replan();
        return settled(model);
    }

    // Pulls the card out as soon as its first file is copied; its mount point goes with it,
    // as a desktop's automounter removes it.
    static IngestRunFaults::Hooks pullAfterFirstCopy(TmpfsMount &card)
    {
        auto pulled = std::make_shared<std::once_flag>();
        return {[&card, pulled](const QString &) {
            std::call_once(*pulled, [&] {
                card.unmount();
                QDir().rmdir(card.path());
            });
        }};
    }

    static bool finished(const IngestModel &model)
    {
        return Wait::until([&] { return model.isFinished(); }, std::chrono::seconds(60));
    }

    std::shared_ptr<BackupQueue> m_queue;
    FakeNameExpansion m_names; // "{seqn}" and a few more
};
