#include "Korvelo/Autotest/BackupStress.h"

#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/IngestWindow.h"
#include "KorveloCore/Ingest/Backup/BackupJournal.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"

#include <QDir>
#include <QFile>

using namespace std::chrono_literals;

BackupStress::BackupStress(Autotest &test, GapMeter meter)
    : QObject(&test)
    , m_test(test)
    , m_meter(std::move(meter))
{
}

BackupStress::~BackupStress() = default;

QString BackupStress::resultLine(double seconds, std::chrono::milliseconds longest)
{
    return QString::asprintf("%d backups in %.1f s; longest the app went without answering: %lld ms", copies, seconds,
                             static_cast<long long>(longest.count()));
}

void BackupStress::start()
{
    const QDir dir(m_test.folder);
    dir.mkpath(QStringLiteral("src"));
    // The user's own journal is never touched, and the queue stays this run's to the end.
    const std::shared_ptr<BackupQueue> queue = BackupQueue::create(dir.filePath(QStringLiteral("pending.txt")));
    BackupQueue::setShared(queue);
    queue->schedule(true);

    // An open ingest window hears every change of the queue, as during a real day.
    IngestModel::ignoreVolumes = true;
    m_window = std::make_unique<IngestWindow>();
    m_window->show();
    m_window->lower();

    const QList<BackupJob> jobs = writeSources();
    const Autotest::Clock::time_point started = Autotest::Clock::now();
    m_meter.restart();
    try {
        queue->add(jobs);
    } catch (const BackupJournal::Failure &failure) {
        // Still copied in this run; only a crash would lose them.
        m_test.finding(QStringLiteral("backup journal not written: ") + QString::fromUtf8(failure.what()));
    }
    m_test.waitFor(
        QStringLiteral("the backup queue to empty"), {0ms, 100ms}, [] { return BackupQueue::shared()->waiting().files < 1; },
        [this, started] {
            const double seconds = std::chrono::duration<double>(Autotest::Clock::now() - started).count();
            Autotest::print(resultLine(seconds, m_meter.longest()));
            if (BackupQueue::shared()->failedCount() > 0)
                m_test.finding(QStringLiteral("failed backups: %1").arg(BackupQueue::shared()->failedCount()));
            m_test.finish();
        });
}

QList<BackupJob> BackupStress::writeSources() const
{
    const QDir dir(m_test.folder);
    QList<BackupJob> jobs;
    jobs.reserve(copies);
    for (int i = 0; i < copies; ++i) {
        const QString source = dir.filePath(QStringLiteral("src/f%1.NEF").arg(i));
        QFile file(source);
        // Files i and i + 255 are alike: identical sources must each reach their own target.
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(fileSize, char(i % 255)));
        file.close();
        std::optional<QString> hash;
        try {
            hash = VerifiedCopy::hashFromDisk(source);
        } catch (const std::exception &) {
            // A source that can't be read still gets its job, as an unverified mirror.
        }
        jobs.append(BackupJob(source, dir.filePath(QStringLiteral("dst/f%1.NEF").arg(i)), hash, std::nullopt, fileSize));
    }
    return jobs;
}
