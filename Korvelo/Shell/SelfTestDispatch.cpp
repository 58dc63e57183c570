/*
 * Turns the command line into at most one self-test run. start() asks find() for a choice; find()
 * walks the table from options(), has request() cut out the arguments behind an option that is
 * present, and asks the Starters whether it can run. A request then goes either to a starter
 * callback, which gets it and leaves start() with nothing more to do, or to a run of this
 * namespace, whose Outcome is printed. Errors and the runs done here end through quitWith(), which
 * needs the event loop to come up afterwards.
 */
#include "Korvelo/Shell/SelfTestDispatch.h"

#include "Korvelo/Autotest/Autotest.h"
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

Option driverTest(const char *name, const char *usage, Tail tail = Tail::none)
{
    // The usage text is read as UTF-8 because "…" has no place in Latin-1; the names are plain
    // ASCII. The 0 makes the first argument the test folder.
    return {QString::fromLatin1(name), QString::fromUtf8(usage), tail, Runner::driver, 0};
}

// What follows the option at `at`, when enough does.
std::optional<Request> request(const Option &option, const QStringList &arguments, qsizetype at)
{
    const qsizetype first = at + 1;
    if (arguments.size() - first < option.needs())
        return std::nullopt;
    Request found{option, {}, {}, false};
    // With a tail, the last word of the usage stands for the tail's first item and so isn't a
    // fixed argument. "--droptest" with "FOLDER DEST MODE NAME…" needs 4 but has 3 fixed ones: for
    // "F D M a b" the arguments are F, D, M and the tail is a, b.
    const int fixed = option.tail == Tail::none ? option.needs() : option.needs() - 1;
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

void print(std::FILE *stream, const QString &line)
{
    std::fprintf(stream, "%s\n", qPrintable(line));
    // Flushed at once, since standard output to a pipe or file is held back in a buffer and the
    // reader would otherwise see the line only later.
    std::fflush(stream);
}

} // namespace

void quitWith(AppDelegate &delegate, int status)
{
    // Queued although the caller is on the same thread: QCoreApplication::exit() does nothing
    // while no event loop runs, so a direct call during the launch would be lost. The status is
    // captured by value because this function has returned by the time the call runs.
    QMetaObject::invokeMethod(
        &delegate,
        [&delegate, status] {
            // When the delegate refuses, the program stays up and the status is dropped.
            if (delegate.shouldTerminate())
                QCoreApplication::exit(status);
        },
        Qt::QueuedConnection);
}

const QList<Option> &options()
{
    // Built once and kept, so references into the list stay valid. The order is a rule of its own:
    // with two startable options on the line, the one listed first here acts, wherever each stands
    // among the arguments.
    static const QList<Option> all{
        driverTest("--autotest", "FOLDER"),
        driverTest("--c2patest", "FOLDER OUT"),
        driverTest("--sorttest", "FOLDER CODES"),
        driverTest("--printtest", "FOLDER OUT"),
        driverTest("--sheetloupetest", "FOLDER OUT"),
        driverTest("--progresstest", "FOLDER OUT"),
        driverTest("--backupstresstest", "DIR"),
        driverTest("--droptest", "FOLDER DEST MODE NAME…", Tail::toEnd),
        driverTest("--keyworddroptest", "FOLDER KEYWORD HIERARCHY NAME…", Tail::toEnd),
        driverTest("--ratetest", "FOLDER STARS NAME…", Tail::toEnd),
        driverTest("--emailtest", "FOLDER SETTINGS ACCOUNT COUNT"),
        driverTest("--eventstresstest", "ROOT BACKUP OUT CARD…", Tail::toNextOption),
        driverTest("--newprojecttest", "FOLDER OUT"),
        {QStringLiteral("--projecttest"), QStringLiteral("CARD CARD ROOT OUT"), Tail::none, Runner::driver, 2},
        {QStringLiteral("--videoprojecttest"), QStringLiteral("FOLDER"), Tail::none, Runner::videoProject, -1},
        {QStringLiteral("--videoingesttest"), QStringLiteral("FOLDER CARD…"), Tail::toEnd, Runner::videoIngest, -1},
        {QStringLiteral("--forgettestprojects"), QString(), Tail::none, Runner::forgetTestProjects, -1},
        driverTest("--rawtimestest", "FOLDER OUT"),
        driverTest("--clocktest", "FOLDER"),
        driverTest("--pastetest", "FOLDER DEST"),
        driverTest("--menutest", "FOLDER"),
        driverTest("--lockfiltertest", "FOLDER OUT"),
        driverTest("--stacktest", "FOLDER OUT"),
        driverTest("--dialogtest", "FOLDER OUT CARD"),
        driverTest("--offdatetest", "ROOT OUT CARD…", Tail::toEnd),
        driverTest("--navtest", "FOLDER"),
        driverTest("--selectstest", "ROOT BACKUP OUT CARD…", Tail::toEnd),
        driverTest("--clicktest", "FOLDER"),
        driverTest("--livesheettest", "FOLDER"),
        {QStringLiteral("--makefolders"), QStringLiteral("FOLDER"), Tail::none, Runner::makeFolders, -1},
        driverTest("--finalstest", "FOLDER"),
        driverTest("--jumptest", "FOLDER"),
        driverTest("--keytest", "FOLDER"),
    };
    return all;
}

int Option::needs() const
{
    // The usage text is also the argument count, so rewording it changes what the option demands.
    // "ROOT OUT CARD…" gives 3. Skipping empty parts makes an empty usage give 0; a plain split
    // would yield one empty piece and ask for 1.
    return int(usage.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
}

QString Option::usageLine() const
{
    return QStringLiteral("usage: korvelo ") + name + (usage.isEmpty() ? QString() : u' ' + usage);
}

QString Request::path(int index) const
{
    // Cleaning takes out "..", doubled slashes and a slash at the end: with /home/b as the current
    // folder, "../a/" becomes "/home/a".
    return QDir::cleanPath(QFileInfo(arguments.value(index)).absoluteFilePath());
}

QString Request::folder() const
{
    // A negative index marks a run without a test folder. "--projecttest CARD CARD ROOT OUT" has
    // index 2, so its folder is ROOT and not a card.
    return option.folderArgument < 0 ? QString() : path(option.folderArgument);
}

bool Starters::canStart(const Option &option) const
{
    switch (option.runner) {
    case Runner::driver:
        // The filter is asked only when there is one; a driver without it takes each of its
        // options.
        return driver && (!driverRuns || driverRuns(option.name));
    case Runner::videoProject:
        return bool(videoProject);
    case Runner::videoIngest:
        return bool(videoIngest);
    case Runner::makeFolders:
    // These two are carried out in this namespace and need no starter.
    case Runner::forgetTestProjects:
        return true;
    }
    return false;
}

Choice find(const QStringList &arguments, const Starters &starters)
{
    Choice choice;
    for (const Option &option : options()) {
        // The search begins at 1 because index 0 is the program's path. The whole argument must
        // match, so "--keytest" isn't found in "--keytest2".
        const qsizetype at = arguments.indexOf(option.name, 1);
        if (at < 0)
            continue;
        choice.request = request(option, arguments, at);
        if (!choice.request) {
            choice.usage = option.usageLine();
            return choice;
        }
        if (starters.canStart(option))
            return choice;
        // Cleared so that a loop that runs out leaves no request behind: start() reads an empty
        // request as nothing to run. The search goes on, so a later option in the table can still
        // act.
        choice.request.reset();
        choice.notBuilt.append(option.name);
    }
    return choice;
}

QString printedList(const QStringList &items)
{
    return Autotest::printedList(items);
}

bool start(AppDelegate &delegate, const QStringList &arguments, const Starters &starters)
{
    const Choice choice = find(arguments, starters);
    if (!choice.usage.isEmpty()) {
        print(stderr, choice.usage);
        quitWith(delegate, 2);
        return true;
    }
    // Options passed over are reported only when no other could act. With one unavailable and one
    // startable option on the line, the startable one runs and nothing is said of the other.
    if (!choice.request && !choice.notBuilt.isEmpty()) {
        for (const QString &option : choice.notBuilt)
            print(stderr, option + QStringLiteral(": this self-test is not part of this version of Korvelo"));
        quitWith(delegate, 1);
        return true;
    }
    const std::optional<Request> &found = choice.request;
    if (!found)
        return false;
    Outcome outcome;
    switch (found->option.runner) {
    case Runner::driver:
        // The request lives in this call's `choice`, so a starter whose test goes on after it
        // returns must keep a copy, not the reference.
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
    print(stdout, outcome.line);
    quitWith(delegate, outcome.status);
    return true;
}

} // namespace SelfTestDispatch
