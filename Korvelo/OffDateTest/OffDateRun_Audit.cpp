/*
 * Reports what the copy did and then works through what goes on after it. audit() reads the
 * runner's lists and walks the project folder, then chains the rest in a fixed order: the backup
 * with BACKUP_WAIT, the shoot edits with EDIT_SHOOTS, the video reports and last end(). The waits
 * go on whether their condition came true or their limit ran out, so a backup or report that never
 * comes does not keep the run from ending.
 */
#include "Korvelo/OffDateTest/OffDateRun.h"

#include "Korvelo/Autotest/Autotest.h"
#include "Korvelo/IngestModel/IngestRunner.h"
#include "Korvelo/IngestModel/Video/VideoRolls.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

using namespace std::chrono_literals;

namespace {

constexpr auto backupLimit = 90s;
constexpr auto videoReportLimit = 120s;
constexpr Autotest::Poll backupPoll{0ms, 100ms};
constexpr Autotest::Poll reportPoll{0ms, 200ms};

// "KV_WAIT_LIMIT" shortens a wait's own limit, never lengthens it.
std::chrono::milliseconds shortened(std::chrono::milliseconds limit)
{
    // With a standard limit of 30 s, 90 s becomes 30 s; with one of 200 s it stays 90 s.
    return qEnvironmentVariableIsSet("KV_WAIT_LIMIT") ? std::min(limit, Autotest::standardLimit()) : limit;
}

bool countsAsPhoto(const QFileInfo &file)
{
    // XMP files count too, so a CR3 with its XMP beside it adds 2.
    static const QStringList kinds{QStringLiteral("NEF"), QStringLiteral("JPG"), QStringLiteral("CR3"), QStringLiteral("XMP")};
    return kinds.contains(file.suffix().toUpper());
}

} // namespace

void OffDateRun::audit()
{
    const IngestRunner &runner = m_model->runner();
    QStringList opened;
    for (const QString &folder : runner.lastCopiedFolders())
        opened.append(relativeTo(m_project.folder, folder));
    Autotest::print(QStringLiteral("opens for culling: ") + opened.join(QStringLiteral(" · ")));

    QStringList left;
    for (const IngestRunner::LeftOnCard &entry : runner.leftOnCards())
        left.append(QStringLiteral("%1 on ").arg(entry.count.total()) + entry.card + QStringLiteral(" (") + entry.why + u')');
    Autotest::print(QStringLiteral("left on cards: ") + (left.isEmpty() ? QStringLiteral("none") : left.join(QStringLiteral(", "))));

    QMap<QString, int> perFolder;
    QDirIterator walk(m_project.folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QFileInfo entry(walk.next());
        if (!countsAsPhoto(entry))
            continue;
        if (has(QStringLiteral("ONLY")))
            Autotest::print(QStringLiteral("  copied ") + entry.fileName());
        // Counts go to the folder directly around the file. The map sorts its keys, so the lines
        // come out by folder name, whatever order the walk takes.
        ++perFolder[relativeTo(m_project.folder, entry.path())];
    }
    for (const auto &[folder, count] : perFolder.asKeyValueRange())
        Autotest::print(QStringLiteral("  ") + folder + QStringLiteral(": %1 photos").arg(count));

    // Without BACKUP_WAIT the shoots may be edited while the backup is still copying, unless
    // EDIT_WAIT makes editShoots() wait by itself. editShoots() gets the video wait as its
    // continuation, so the reports are looked for only after the renames.
    const auto thenShoots = [this] {
        if (has(QStringLiteral("EDIT_SHOOTS")))
            editShoots([this] { waitForVideoReports(); });
        else
            waitForVideoReports();
    };
    if (has(QStringLiteral("BACKUP_WAIT")))
        waitForBackup(thenShoots);
    else
        thenShoots();
}

void OffDateRun::waitForBackup(std::function<void()> then)
{
    const Autotest::Clock::time_point started = Autotest::Clock::now();
    const std::chrono::milliseconds limit = shortened(backupLimit);
    m_test.waitUpTo(limit, backupPoll, [] { return BackupQueue::shared()->waiting().files < 1; },
                    [this, started, limit, then = std::move(then)](bool held) {
                        // `held` is false when the limit ran out. The limit printed then is the
                        // shortened one that was really used, and `then` is called either way.
                        if (held) {
                            const double seconds = std::chrono::duration<double>(Autotest::Clock::now() - started).count();
                            Autotest::print(QStringLiteral("backup caught up after ") + QString::number(seconds, 'f', 1)
                                            + QStringLiteral(" s"));
                        } else {
                            // Files still waiting are files that exist once only.
                            m_test.finding(QStringLiteral("backup NOT caught up after %1 s: %2")
                                               .arg(std::chrono::duration_cast<std::chrono::seconds>(limit).count())
                                               .arg(BackupQueue::shared()->waiting().files));
                        }
                        then();
                    });
}

bool OffDateRun::mayWriteVideoReports() const
{
    // Without the video ingest no clip is filed as video, and no report can follow.
    const std::shared_ptr<const VideoRolls> rolls = VideoRolls::installed();
    if (!rolls)
        return false;
    // The video folder may lie below the project or below its raws; its existence stands for a
    // clip filed as video. The poll asks again each time.
    return QFileInfo::exists(QDir(m_project.folder).filePath(rolls->root()))
           || QFileInfo::exists(QDir(m_project.raws()).filePath(rolls->root()));
}

void OffDateRun::waitForVideoReports()
{
    // The reports are written after the copy on their own time; an ingest whose reports
    // never come ends the run all the same, with no report line.
    m_test.waitUpTo(
        shortened(videoReportLimit), reportPoll,
        [this] { return !m_model->runner().videoReportsWritten().isEmpty() || !mayWriteVideoReports(); },
        [this](bool) {
            for (const QString &report : m_model->runner().videoReportsWritten())
                Autotest::print(QStringLiteral("report: ") + QFileInfo(report).fileName());
            // Must follow the loop, since it destroys the window that m_model points into.
            end();
        });
}
