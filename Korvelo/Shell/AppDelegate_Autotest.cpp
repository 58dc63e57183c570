/*
 * Ties each driver option to the run that carries it out. wireAutotest gives the dispatch two
 * callbacks: one says whether the table has a row for an option, the other builds the Autotest
 * driver and calls that row with the request. A row either calls a test directly or creates a run
 * object and starts it. Runs that measure stalls share one process-wide HangWatch, made on first
 * need. The option must be known to the table before startAutotest is called, because the lookup
 * there is not tested.
 */
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Autotest/Autotest.h"
#include "Korvelo/Autotest/BackupStress.h"
#include "Korvelo/Autotest/CommandTests.h"
#include "Korvelo/Autotest/NewProjectRenders.h"
#include "Korvelo/Autotest/ProjectRehearsal.h"
#include "Korvelo/Autotest/SelectsRehearsal.h"
#include "Korvelo/EventStressTest/EventStressRun.h"
#include "Korvelo/OffDateTest/OffDateRun.h"
#include "Korvelo/Shell/SelfTests/HangWatch.h"
#include "Korvelo/Shell/Home/WelcomeView.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

using Row = std::function<void(Autotest &test, const SelfTestDispatch::Request &request)>;

// The main thread's heartbeat, which the runs that measure stalls read: the hang watch's,
// started here with its log at `log` when "KV_HANG_LOG" didn't start it.
HangWatch &hangWatch(const QString &log)
{
    // Only the first caller's `log` counts. Once a watch exists, a later call with another path
    // gets the same watch and the path is ignored.
    if (!HangWatch::shared()) {
        // The shared slot takes ownership, so the watch outlives this call. start() is inside the
        // branch so that a watch set up elsewhere is not started a second time.
        HangWatch::setShared(std::make_unique<HangWatch>(log));
        HangWatch::shared()->start();
    }
    return *HangWatch::shared();
}

// Makes sure a watch is beating before a run gets the meter, since both callbacks dereference the
// shared watch without testing it.
BackupStress::GapMeter heartbeat(const QString &folder)
{
    hangWatch(QDir(folder).filePath(QStringLiteral("hang.log")));
    // The order matters: the first callback restarts the measurement, the second reads the longest
    // gap. Each fetches the shared watch when called, so neither holds a reference of its own.
    return {[] { HangWatch::shared()->restartGapMeter(); }, [] { return HangWatch::shared()->longestGap(); }};
}

// The card folders a rehearsal is given, absolute.
QStringList cards(const SelfTestDispatch::Request &request)
{
    QStringList cards;
    // A relative path is resolved against the working directory at this moment: with /work
    // current, "CARD1" becomes /work/CARD1. The order of the tail is kept.
    for (const QString &card : request.tail)
        cards.append(QFileInfo(card).absoluteFilePath());
    return cards;
}

// The event day's rehearsal lives as the driver's child for the rest of the process.
void startEventStress(Autotest &test, const SelfTestDispatch::Request &request)
{
    QStringList cards;
    // Unlike cards(), this also tidies the path as text, without asking the disk: "/media/a/../b/"
    // becomes "/media/b".
    for (const QString &card : request.tail)
        cards.append(QDir::cleanPath(QFileInfo(card).absoluteFilePath()));
    const QString out = request.path(2);
    // The log goes in the run's own output folder, but only if this call creates the watch.
    HangWatch &watch = hangWatch(QDir(out).filePath(QStringLiteral("hang log.txt")));
    // The last argument lets the run register a beat observer without knowing HangWatch. Capturing
    // `watch` by reference is sound after this function returns, because it refers to the shared
    // object and not to a local.
    auto *run = new EventStressRun(test, {request.path(0), request.path(1), out, cards},
                                   StressSwitches::read(QProcessEnvironment::systemEnvironment()),
                                   [&watch](auto observer) { watch.onBeat(std::move(observer)); });
    run->start();
}

// The driver's options whose runs are in this version, and how each starts; the dispatch
// passes the others over, saying so.
const QHash<QString, Row> &rows()
{
    // Built on the first call and then reused. The keys are matched exactly, dashes and case
    // included, and both the dispatch's question and the start read this one table.
    static const QHash<QString, Row> built{
        {QStringLiteral("--autotest"), [](Autotest &test, const SelfTestDispatch::Request &) { test.run(); }},
        {QStringLiteral("--newprojecttest"),
         [](Autotest &test, const SelfTestDispatch::Request &request) {
             (new NewProjectRenders(test, request.path(1), [] { return new WelcomeView([] {}); }))->start();
         }},
        {QStringLiteral("--projecttest"),
         [](Autotest &test, const SelfTestDispatch::Request &request) {
             (new ProjectRehearsal(test, {request.path(0), request.path(1)}, request.path(2), request.path(3)))->start();
         }},
        {QStringLiteral("--selectstest"),
         [](Autotest &test, const SelfTestDispatch::Request &request) {
             (new SelectsRehearsal(test, request.path(0), request.path(1), request.path(2), cards(request)))->start();
         }},
        {QStringLiteral("--offdatetest"),
         [](Autotest &test, const SelfTestDispatch::Request &request) {
             (new OffDateRun(test, request.path(0), request.path(1), cards(request)))->start();
         }},
        {QStringLiteral("--backupstresstest"),
         [](Autotest &test, const SelfTestDispatch::Request &) {
             (new BackupStress(test, heartbeat(test.folder)))->start();
         }},
        {QStringLiteral("--eventstresstest"), startEventStress},
        {QStringLiteral("--sorttest"),
         [](Autotest &test, const SelfTestDispatch::Request &request) { CommandTests::sortTest(test, request.path(1)); }},
        {QStringLiteral("--menutest"), [](Autotest &test, const SelfTestDispatch::Request &) { CommandTests::menuTest(test); }},
        {QStringLiteral("--pastetest"),
         [](Autotest &test, const SelfTestDispatch::Request &request) { CommandTests::pasteTest(test, request.path(1)); }},
        {QStringLiteral("--printtest"),
         [](Autotest &test, const SelfTestDispatch::Request &request) { CommandTests::printTest(test, request.path(1)); }},
        {QStringLiteral("--c2patest"),
         [](Autotest &test, const SelfTestDispatch::Request &request) { CommandTests::credentialsTest(test, request.path(1)); }},
        {QStringLiteral("--rawtimestest"),
         [](Autotest &test, const SelfTestDispatch::Request &request) { CommandTests::rawTimesTest(test, request.path(1)); }},
        {QStringLiteral("--clocktest"), [](Autotest &test, const SelfTestDispatch::Request &) { CommandTests::clockTest(test); }},
        {QStringLiteral("--finalstest"), [](Autotest &test, const SelfTestDispatch::Request &) { CommandTests::finalsTest(test); }},
        {QStringLiteral("--livesheettest"),
         [](Autotest &test, const SelfTestDispatch::Request &) { CommandTests::liveSheetTest(test); }},
        {QStringLiteral("--dialogtest"),
         [](Autotest &test, const SelfTestDispatch::Request &request) {
             CommandTests::dialogTest(test, request.path(1), request.path(2));
         }},
        {QStringLiteral("--emailtest"),
         [](Autotest &test, const SelfTestDispatch::Request &request) {
             // The last value is passed on as it was given, not through path(). value() yields an
             // empty one when the argument is absent, so it may be left out.
             CommandTests::emailTest(test, request.path(1), request.path(2), request.arguments.value(3));
         }},
        {QStringLiteral("--ratetest"),
         [](Autotest &test, const SelfTestDispatch::Request &request) {
             CommandTests::rateTest(test, request.arguments.value(1), request.tail);
         }},
        {QStringLiteral("--keyworddroptest"),
         [](Autotest &test, const SelfTestDispatch::Request &request) {
             CommandTests::keywordDropTest(test, request.arguments.value(1), request.arguments.value(2), request.tail);
         }},
        {QStringLiteral("--droptest"),
         [](Autotest &test, const SelfTestDispatch::Request &request) {
             CommandTests::dropTest(test, request.arguments.value(1), request.arguments.value(2), request.tail);
         }},
        {QStringLiteral("--sheetloupetest"),
         [](Autotest &test, const SelfTestDispatch::Request &request) { test.sheetLoupeTest(request.path(1)); }},
        {QStringLiteral("--progresstest"),
         [](Autotest &test, const SelfTestDispatch::Request &request) { test.progressTest(request.path(1)); }},
        {QStringLiteral("--lockfiltertest"),
         [](Autotest &test, const SelfTestDispatch::Request &request) { test.lockFilterTest(request.path(1)); }},
        {QStringLiteral("--stacktest"),
         [](Autotest &test, const SelfTestDispatch::Request &request) { test.stackFilterTest(request.path(1)); }},
        {QStringLiteral("--keytest"), [](Autotest &test, const SelfTestDispatch::Request &) { test.keyTest(); }},
        {QStringLiteral("--clicktest"), [](Autotest &test, const SelfTestDispatch::Request &) { test.clickTest(); }},
        {QStringLiteral("--navtest"), [](Autotest &test, const SelfTestDispatch::Request &) { test.navTest(); }},
        {QStringLiteral("--jumptest"), [](Autotest &test, const SelfTestDispatch::Request &) { test.jumpTest(); }},
    };
    return built;
}

} // namespace

void AppDelegate::wireAutotest()
{
    selfTests.driver = [this](const SelfTestDispatch::Request &request) { startAutotest(request); };
    // Asks the same table that startAutotest reads, so an option reported as runnable has a row to
    // call.
    selfTests.driverRuns = [](const QString &option) { return rows().contains(option); };
}

void AppDelegate::startAutotest(const SelfTestDispatch::Request &request)
{
    // Kept in a member because the rows pass the driver by reference to runs that may go on after
    // this function returns. Assigning here destroys an earlier driver, so a second start must not
    // happen while a run still uses the first.
    autotest = std::make_unique<Autotest>(m_main, request.folder(), request.stacked);
    // Set before the row is called, since a test may finish, and ask to quit, inside that call.
    autotest->quit = [this](int status) { SelfTestDispatch::quitWith(*this, status); };
    // For an unknown option value() returns an empty function, and calling that throws
    // std::bad_function_call. This is why driverRuns has to be asked first.
    rows().value(request.option.name)(*autotest, request);
}
