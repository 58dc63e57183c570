#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Autotest/Autotest.h"

#include <QHash>

namespace {

using Row = std::function<void(Autotest &test, const SelfTestDispatch::Request &request)>;

// The driver's options whose runs are in this version, and how each starts; the dispatch
// passes the others over, saying so.
const QHash<QString, Row> &rows()
{
    static const QHash<QString, Row> built{
        {QStringLiteral("--autotest"), [](Autotest &test, const SelfTestDispatch::Request &) { test.run(); }},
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
    selfTests.driverRuns = [](const QString &option) { return rows().contains(option); };
}

void AppDelegate::startAutotest(const SelfTestDispatch::Request &request)
{
    autotest = std::make_unique<Autotest>(m_main, request.folder(), request.stacked);
    autotest->quit = [this](int status) { SelfTestDispatch::quitWith(*this, status); };
    rows().value(request.option.name)(*autotest, request);
}
