#include "Korvelo/Shell/SelfTestDispatch.h"

#include "Korvelo/Shell/AppDelegate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace SelfTestDispatch {

namespace {

bool isOption(const QString &argument)
{
    return argument.startsWith(QLatin1Char('-'));
}

Option driverTest(const char *name, int needs, Tail tail = Tail::none)
{
    return {QString::fromLatin1(name), needs, tail, Runner::driver, 0};
}

// What follows the option at `at`, when enough does.
std::optional<Request> request(const Option &option, const QStringList &arguments, qsizetype at)
{
    const qsizetype first = at + 1;
    if (arguments.size() - first < option.needs)
        return std::nullopt;
    Request found{option, {}, {}, false};
    const int fixed = option.tail == Tail::none ? option.needs : option.needs - 1;
    found.arguments = arguments.mid(first, fixed);
    for (qsizetype i = first + fixed; option.tail != Tail::none && i < arguments.size(); ++i) {
        if (option.tail == Tail::toNextOption && isOption(arguments[i]))
            break;
        found.tail.append(arguments[i]);
    }
    found.stacked = option.name == QLatin1String("--stacktest")
                    || (option.name == QLatin1String("--autotest") && arguments.indexOf(QStringLiteral("--stacked"), 1) > 0);
    return found;
}

void print(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// An ordinary quit once the event loop runs (the launch step comes before it), through
// the delegate's quit handling.
void quitWith(AppDelegate &delegate, int status)
{
    QMetaObject::invokeMethod(
        &delegate,
        [&delegate, status] {
            if (delegate.shouldTerminate())
                QCoreApplication::exit(status);
        },
        Qt::QueuedConnection);
}

} // namespace

const QList<Option> &options()
{
    static const QList<Option> all{
        driverTest("--autotest", 1),
        driverTest("--c2patest", 2),
        driverTest("--sorttest", 2),
        driverTest("--printtest", 2),
        driverTest("--sheetloupetest", 2),
        driverTest("--progresstest", 2),
        driverTest("--backupstresstest", 1),
        driverTest("--droptest", 4, Tail::toEnd),
        driverTest("--keyworddroptest", 4, Tail::toEnd),
        driverTest("--ratetest", 3, Tail::toEnd),
        driverTest("--emailtest", 4),
        driverTest("--eventstresstest", 4, Tail::toNextOption),
        driverTest("--newprojecttest", 2),
        {QStringLiteral("--projecttest"), 4, Tail::none, Runner::driver, 2},
        {QStringLiteral("--videoprojecttest"), 1, Tail::none, Runner::videoProject, -1},
        {QStringLiteral("--videoingesttest"), 2, Tail::toEnd, Runner::videoIngest, -1},
        {QStringLiteral("--forgettestprojects"), 0, Tail::none, Runner::forgetTestProjects, -1},
        driverTest("--rawtimestest", 2),
        driverTest("--clocktest", 1),
        driverTest("--pastetest", 2),
        driverTest("--menutest", 1),
        driverTest("--lockfiltertest", 2),
        driverTest("--stacktest", 2),
        driverTest("--dialogtest", 3),
        driverTest("--offdatetest", 3, Tail::toEnd),
        driverTest("--navtest", 1),
        driverTest("--selectstest", 4, Tail::toEnd),
        driverTest("--clicktest", 1),
        driverTest("--livesheettest", 1),
        {QStringLiteral("--makefolders"), 1, Tail::none, Runner::makeFolders, -1},
        driverTest("--finalstest", 1),
        driverTest("--jumptest", 1),
        driverTest("--keytest", 1),
    };
    return all;
}

QString Request::path(int index) const
{
    return QDir::cleanPath(QFileInfo(arguments.value(index)).absoluteFilePath());
}

QString Request::folder() const
{
    return option.folderArgument < 0 ? QString() : path(option.folderArgument);
}

bool Starters::canStart(Runner runner) const
{
    switch (runner) {
    case Runner::driver:
        return bool(driver);
    case Runner::videoProject:
        return bool(videoProject);
    case Runner::videoIngest:
        return bool(videoIngest);
    case Runner::makeFolders:
    case Runner::forgetTestProjects:
        return true;
    }
    return false;
}

std::optional<Request> find(const QStringList &arguments, const Starters &starters)
{
    for (const Option &option : options()) {
        const qsizetype at = arguments.indexOf(option.name, 1);
        if (at < 0 || !starters.canStart(option.runner))
            continue;
        if (std::optional<Request> found = request(option, arguments, at))
            return found;
    }
    return std::nullopt;
}

QString printedList(const QStringList &items)
{
    QStringList quoted;
    for (const QString &item : items)
        quoted.append(u'"' + item + u'"');
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

bool start(AppDelegate &delegate, const QStringList &arguments, const Starters &starters)
{
    const std::optional<Request> found = find(arguments, starters);
    if (!found)
        return false;
    Outcome outcome;
    switch (found->option.runner) {
    case Runner::driver:
        starters.driver(*found);
        return true;
    case Runner::videoProject:
        starters.videoProject(*found);
        return true;
    case Runner::videoIngest:
        starters.videoIngest(*found);
        return true;
    case Runner::makeFolders:
        outcome = makeFolders(found->path(0), starters.sendCollections);
        break;
    case Runner::forgetTestProjects:
        outcome = forgetTestProjects();
        break;
    }
    print(outcome.line);
    quitWith(delegate, outcome.status);
    return true;
}

} // namespace SelfTestDispatch
