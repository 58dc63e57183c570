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
