/*
 * Writes capture times into the RAW files of a sheet, then puts the camera's own times back,
 * timing both passes. The run is a chain of callbacks: it waits for the capture facts, selects all
 * and writes, pauses for the sheet to refresh, checks the selection and starts the way back.
 * Failures and a changed selection become findings without breaking the chain. An environment
 * variable can end it after the first pass.
 */
#include "Korvelo/Autotest/CommandTests.h"

#include "Korvelo/Autotest/Autotest.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/FeatureCommands/RawTimesCommand.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"

#include <QDir>
#include <QTimer>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// "written: 2 in 0.4 s, failures: 0 ": a finding when any file failed.
void report(Autotest &test, const char *what, int done, Autotest::Clock::time_point start, const QStringList &failures)
{
    const double seconds = std::chrono::duration<double>(Autotest::Clock::now() - start).count();
    // The number covers all failures, but only the first three are spelled out: five give
    // "failures: 5" and three texts.
    const QString line = QString::asprintf("%s: %d in %.1f s, failures: %lld ", what, done, seconds, qlonglong(failures.size()))
                         + failures.mid(0, 3).join(QStringLiteral("; "));
    if (failures.isEmpty())
        Autotest::print(line);
    else
        test.finding(line);
}

// Stays alive through the shared pointers its pending callbacks hold, as nothing else keeps one.
// It must therefore be made by make_shared before start() is called, because shared_from_this()
// needs an existing owner.
class RawTimesRun : public std::enable_shared_from_this<RawTimesRun>
{
public:
    explicit RawTimesRun(Autotest &test)
        : m_test(test)
        , m_main(test.main)
    {
    }

    void start()
    {
        // Copied into the mutable lambda below, which keeps its own count from one check to the
        // next. At 200 ms a check, 25 checks make the 5 seconds.
        int checks = 0;
        m_test.waitFor(
            QStringLiteral("the capture facts"), {0ms, 200ms},
            [this, checks]() mutable {
                if (CommandTests::factsRead(m_test))
                    return true;
                const std::shared_ptr<Library> &library = m_main.library();
                // Every 5 seconds, so a slow sheet is seen to be waiting.
                if (++checks % 25 == 0)
                    Autotest::print(QStringLiteral("waiting: library ")
                                    + (library ? QStringLiteral("%1 photos, %2 read")
                                                     .arg(library->photos().size())
                                                     .arg(std::count_if(library->infos().begin(), library->infos().end(),
                                                                        [](const auto &info) { return info.has_value(); }))
                                               : QStringLiteral("none")));
                return false;
            },
            [self = shared_from_this()] { self->write(); });
    }

private:
    // Counts the photos a command would act on now; asked before the write and again after the
    // refresh.
    qsizetype operationPhotos() const { return m_main.sheetTargets().opPhotos().size(); }

    void write()
    {
        m_main.sheetTargets().selectAll();
        m_selected = operationPhotos();
        Autotest::print(QStringLiteral("selected %1 photos").arg(m_selected));
        const Autotest::Clock::time_point started = Autotest::Clock::now();
        // The command object is a temporary that is gone after this statement, so the callback
        // holds the run and the start time itself.
        RawTimesCommand(m_main.commandNeighbours(), [self = shared_from_this(), started](int done, const QStringList &failures) {
            self->written(done, started, failures);
        }).writeTimesIntoRaws();
    }

    void written(int done, Autotest::Clock::time_point started, const QStringList &failures)
    {
        report(m_test, "written", done, started, failures);
        // Being set is enough, whatever the value: the written times then stay in the files.
        if (qEnvironmentVariableIsSet("RAWTIMES_KEEP")) {
            Autotest::print(QStringLiteral("kept"));
            m_test.finish();
            return;
        }
        // The pause lets the sheet take in the rewritten files before the selection is counted
        // again.
        QTimer::singleShot(2s, &m_test, [self = shared_from_this()] { self->putBack(); });
    }

    void putBack()
    {
        if (m_test.isFinished())
            return;
        // Rewritten RAWs give the sheet new files; the photographer's choice must stay.
        const QString line = QStringLiteral("still selected after the sheet refreshed: %1").arg(operationPhotos());
        // If 12 photos were selected before the write, 12 must be selected now.
        if (operationPhotos() == m_selected)
            Autotest::print(line);
        else
            m_test.finding(line + QStringLiteral("  WRONG"));
        const Autotest::Clock::time_point started = Autotest::Clock::now();
        // Started even when the first pass had failures or the selection changed, so the files
        // that were rewritten still get their camera times back.
        RawTimesCommand(m_main.commandNeighbours(), [self = shared_from_this(), started](int done, const QStringList &failures) {
            report(self->m_test, "put back", done, started, failures);
            QTimer::singleShot(500ms, &self->m_test, [self] { self->m_test.finish(); });
        }).putBackCameraTimes();
    }

    Autotest &m_test;
    MainController &m_main;
    // Set in write() and compared in putBack().
    qsizetype m_selected = 0;
};

} // namespace

namespace CommandTests {

void rawTimesTest(Autotest &test, const QString &out)
{
    // The backup copies the rewrite queues are journalled apart from the user's.
    QDir().mkpath(out);
    // Replaced before the sheet is opened and anything is rewritten, so the first copy already
    // goes to this queue.
    BackupQueue::setShared(BackupQueue::create(QDir(out).filePath(QStringLiteral("pending.txt"))));
    test.main.sheetTabs().open({test.folder}, false, false, true, false);
    test.main.sheetToolbarCommands().setStacked(false, false);
    std::make_shared<RawTimesRun>(test)->start();
}

} // namespace CommandTests
