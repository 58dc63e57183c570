#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Autotest/Autotest.h"
#include "Korvelo/Autotest/BackupStress.h"
#include "Korvelo/Autotest/NewProjectRenders.h"
#include "Korvelo/Autotest/ProjectRehearsal.h"
#include "Korvelo/Autotest/SelectsRehearsal.h"
#include "Korvelo/Shell/HangWatch.h"
#include "Korvelo/Shell/WelcomeView.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

using Row = std::function<void(Autotest &test, const SelfTestDispatch::Request &request)>;

// The main thread's heartbeat as the hang watch beats it; a run that reads it starts the
// watch when "KV_HANG_LOG" didn't, logging beside its own files.
BackupStress::GapMeter heartbeat(const QString &folder)
{
    if (!HangWatch::shared()) {
        HangWatch::setShared(std::make_unique<HangWatch>(QDir(folder).filePath(QStringLiteral("hang.log"))));
        HangWatch::shared()->start();
    }
    return {[] { HangWatch::shared()->restartGapMeter(); }, [] { return HangWatch::shared()->longestGap(); }};
}

// The driver's options whose runs are in this version, and how each starts; the dispatch
// passes the others over, saying so.
const QHash<QString, Row> &rows()
{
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
             QStringList cards;
             for (const QString &card : request.tail)
                 cards.append(QFileInfo(card).absoluteFilePath());
             (new SelectsRehearsal(test, request.path(0), request.path(1), request.path(2), cards))->start();
         }},
        {QStringLiteral("--backupstresstest"),
         [](Autotest &test, const SelfTestDispatch::Request &) {
             (new BackupStress(test, heartbeat(test.folder)))->start();
         }},
    };
    return built;
}

} // namespace

void AppDelegate::wireAutotest()
{
    selfTests.driver = [this](const SelfTestDispatch::Request &request) { startAutotest(request); };
    selfTests.driverRuns = [](const QString &option) { return rows().contains(option); };
}

void AppDelegate::startAutotest(const SelfTestDispatch::Request &request)
{
    autotest = std::make_unique<Autotest>(m_main, request.folder(), request.stacked);
    autotest->quit = [this](int status) { SelfTestDispatch::quitWith(*this, status); };
    rows().value(request.option.name)(*autotest, request);
}
