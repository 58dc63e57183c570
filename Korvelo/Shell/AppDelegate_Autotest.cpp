#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Autotest/Autotest.h"
#include "Korvelo/EventStressTest/EventStressRun.h"
#include "Korvelo/Shell/HangWatch.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

using Row = std::function<void(Autotest &test, const SelfTestDispatch::Request &request)>;

// The event day's rehearsal lives as the driver's child for the rest of the process.
void startEventStress(Autotest &test, const SelfTestDispatch::Request &request)
{
    QStringList cards;
    for (const QString &card : request.tail)
        cards.append(QDir::cleanPath(QFileInfo(card).absoluteFilePath()));
    const QString out = request.path(2);
    // The hang watch's heartbeat measures the stalls; started here with its log in the
    // out folder when the launch didn't start one.
    if (!HangWatch::shared()) {
        HangWatch::setShared(std::make_unique<HangWatch>(QDir(out).filePath(QStringLiteral("hang log.txt"))));
        HangWatch::shared()->start();
    }
    auto *run = new EventStressRun(test, {request.path(0), request.path(1), out, cards},
                                   StressSwitches::read(QProcessEnvironment::systemEnvironment()),
                                   [](auto observer) { HangWatch::shared()->onBeat(std::move(observer)); });
    run->start();
}

// The driver's options whose runs are in this version, and how each starts; the dispatch
// passes the others over, saying so.
const QHash<QString, Row> &rows()
{
    static const QHash<QString, Row> built{
        {QStringLiteral("--autotest"), [](Autotest &test, const SelfTestDispatch::Request &) { test.run(); }},
        {QStringLiteral("--eventstresstest"), startEventStress},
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
