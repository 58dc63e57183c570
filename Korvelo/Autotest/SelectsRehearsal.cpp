/*
 * Sets up the Selects run and holds the helpers its steps share: the polling wait, the status
 * lines and the end. start refuses a bad day before it touches anything, then keeps the user's
 * settings, and only after that changes owners, backup queue, log folder and project. With cards
 * it goes on to handIn, without them to openDayOne. Steps are chained through waitFor, which goes
 * on even after a timeout but stops silently once the run has finished. The project's backup path
 * must be set before backupIdle or status is used.
 */
#include "Korvelo/Autotest/SelectsRehearsal.h"

#include "Korvelo/Autotest/RunBackupJournal.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/IngestWindow.h"
#include "Korvelo/MainWindow/BackgroundStatus.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Ingest/Backup/BackupStatus.h"
#include "KorveloCore/Ingest/IngestLog.h"
#include "KorveloCore/Projects/CameraOwners.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "KorveloCore/Projects/ProjectWatch.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds pollEvery = 200ms;
constexpr std::chrono::milliseconds fiveMinutes = 300s;
// Sets a missing or wrong PROJECT_DAY apart from a run that ended with findings, which gives 1.
constexpr int statusFailed = 2;

} // namespace

std::optional<QDateTime> SelectsRehearsal::projectDay(const QString &text)
{
    // The pattern insists on the digit count and the date parser on a real day: "2024-2-3" fails
    // the first, "2024-02-30" the second.
    static const QRegularExpression form(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)"));
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!form.match(text).hasMatch() || !day.isValid())
        return std::nullopt;
    return QDateTime(day, QTime(0, 0));
}

QList<std::pair<QString, QString>> SelectsRehearsal::owners(const QString &text, QStringList *skipped)
{
    QList<std::pair<QString, QString>> pairs;
    // "12=Ann,34=,,56=Bo" gives the pairs 12/Ann and 56/Bo and skips "34="; the empty piece
    // between the two commas is dropped without being reported.
    for (const QString &piece : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList parts = piece.split(u'=', Qt::SkipEmptyParts);
        if (parts.size() == 2)
            pairs.append({parts[0], parts[1]});
        else if (skipped)
            skipped->append(piece);
    }
    return pairs;
}

bool SelectsRehearsal::sameContents(const QString &file, const QString &copy)
{
    QFile one(file);
    QFile other(copy);
    if (!one.open(QIODevice::ReadOnly) || !other.open(QIODevice::ReadOnly))
        return false;
    // Sizes are compared first, so files of different length are not read into memory.
    return one.size() == other.size() && one.readAll() == other.readAll();
}

// Cleaned roots have no trailing slash and no ".." that could be resolved, so paths built on them
// come out in one form.
SelectsRehearsal::SelectsRehearsal(Autotest &test, QString root, QString backupRoot, QString out, QStringList cards)
    : QObject(&test)
    , m_test(test)
    , m_root(QDir::cleanPath(root))
    , m_backupRoot(QDir::cleanPath(backupRoot))
    , m_out(std::move(out))
    , m_cards(std::move(cards))
{
}

// Defined here because the header only declares IngestWindow, and the unique_ptr needs the
// complete type to delete it.
SelectsRehearsal::~SelectsRehearsal() = default;

void SelectsRehearsal::start()
{
    const std::optional<QDateTime> day = projectDay(qEnvironmentVariable("PROJECT_DAY"));
    if (!day) {
        // Nothing has been changed yet: there is nothing to put back.
        Autotest::print(QStringLiteral("PROJECT_DAY=yyyy-MM-dd needed"));
        if (m_test.quit)
            m_test.quit(statusFailed);
        return;
    }
    // Must come before the first change below, or the run's own values would be kept as the
    // user's.
    m_test.keepSettings();
    QStringList skipped;
    for (const auto &[serial, owner] : owners(qEnvironmentVariable("OWNERS"), &skipped))
        CameraOwners::set(serial, owner);
    for (const QString &piece : skipped)
        Autotest::print(QStringLiteral("OWNERS: skipped \"") + piece + QStringLiteral("\" (serial=owner expected)"));
    RunBackupJournal::install(*this, m_out);
    IngestLog::setFolder(m_out);
    // A static switch, so it is set before the ingest steps begin.
    IngestModel::ignoreVolumes = true;

    m_project.name = QStringLiteral("Selects Test");
    m_project.firstDay = *day;
    m_project.days = 1;
    m_project.dayFolders = true;
    m_project.backupPath = QDir(m_backupRoot).filePath(QStringLiteral("SelectsTest"));
    m_project.ingested = false;
    m_project.culled = false;
    m_project.delivered = false;
    m_project.photographerFirst = true;
    // Only the presence of the variable counts: "RAWS_AND_FINALS=0" turns it on too.
    m_project.rawsAndFinals = qEnvironmentVariableIsSet("RAWS_AND_FINALS");
    m_project.folder = QDir(m_root).filePath(QStringLiteral("SelectsTest"));
    prepare();

    // Without cards nothing is ingested, and Day 1 is opened from what the project folder already
    // holds.
    if (m_cards.isEmpty()) {
        openDayOne();
        return;
    }
    m_card = 1;
    handIn();
}

void SelectsRehearsal::prepare()
{
    // A folder or project file that can't be made does not stop the run: the ingest and
    // the audit show what follows from it.
    m_test.makeProject(m_project);
    ProjectStore::add(m_project);
}

std::chrono::milliseconds SelectsRehearsal::standardLimit()
{
    // "KV_WAIT_LIMIT" shortens the five minutes a slow machine may need, never lengthens them.
    return qEnvironmentVariableIsSet("KV_WAIT_LIMIT") ? std::min(Autotest::standardLimit(), fiveMinutes) : fiveMinutes;
}

bool SelectsRehearsal::backupIdle() const
{
    return BackupQueue::shared()->state(*m_project.backupPath).upToDate();
}

void SelectsRehearsal::waitFor(const QString &what, std::function<bool()> ready, std::function<void()> then,
                               std::chrono::milliseconds limit)
{
    // Fixed once at the start, so the time spent inside `ready` counts as well.
    const Autotest::Clock::time_point deadline = Autotest::Clock::now() + limit;
    // The function holds only a weak pointer to itself; a strong one would be a cycle and never be
    // freed. Between polls the pending timer keeps it alive, and when no timer is set again it
    // goes away.
    const auto check = std::make_shared<std::function<void()>>();
    *check = [this, what, ready = std::move(ready), then = std::move(then), deadline, weak = std::weak_ptr(check)] {
        if (m_test.isFinished())
            return;
        // Tested before the deadline, so a condition that became true late still counts as met and
        // not as timed out.
        if (ready())
            return then();
        if (Autotest::Clock::now() >= deadline) {
            m_test.finding(QStringLiteral("TIMED OUT waiting for ") + what);
            return then();
        }
        // The timer has this object as its context, so no poll fires after the object is gone.
        if (const auto again = weak.lock())
            QTimer::singleShot(pollEvery, this, [again] { (*again)(); });
    };
    (*check)();
}

void SelectsRehearsal::status(const QString &label)
{
    const QString &backup = *m_project.backupPath;
    const BackupStatus::Line line = BackupStatus::line(BackupQueue::shared()->state(backup), BackupQueue::drive(backup));
    Autotest::print(QStringLiteral("status ") + label + QStringLiteral(": ") + line.text
                    + (line.upToDate ? QStringLiteral("  [up to date]") : QString()));
    // Refreshed first, so the navigator rows read below belong to the same moment as the status
    // line above.
    m_test.main.backgroundStatus().refreshBackupStatus();
    QStringList titles;
    for (const TaskRow &row : m_test.main.views().navigator->background())
        titles.append(row.title);
    Autotest::print(QStringLiteral("  Tasks: ") + titles.join(QStringLiteral(" | ")));
}

// The watches stop and the window goes before the run is finished, so neither is still at work
// when finish is called.
void SelectsRehearsal::end()
{
    ProjectWatch::shared().stopAll();
    m_window.reset();
    m_test.finish();
}
