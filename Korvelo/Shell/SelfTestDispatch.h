#pragma once

#include "KorveloCore/Projects/Project.h"
#include "KorveloCore/Selects/LightroomLink.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AppDelegate;

// Which built-in self-test a launch starts, and the runs whose whole body lives here.
// Each option counts at its first occurrence anywhere in the arguments; which one acts is
// find()'s choice. Main thread only.
namespace SelfTestDispatch {

// How the last argument of an option runs on.
enum class Tail {
    none,         // the option takes exactly its fixed arguments
    toEnd,        // every remaining argument, options included
    toNextOption, // up to, not including, the next argument that begins with "-"
};

// Who starts an option's test.
enum class Runner {
    driver,             // the built-in test driver, on the test folder
    makeFolders,        // "--makefolders"
    forgetTestProjects, // "--forgettestprojects"
    videoProject,       // "--videoprojecttest"
    videoIngest,        // "--videoingesttest"
};

struct Option
{
    QString name;
    // The arguments that must follow the option as its usage line names them, one word
    // each, the tail's first one included ("FOLDER DEST MODE NAME…").
    QString usage;
    Tail tail = Tail::none;
    Runner runner = Runner::driver;
    // Index among the arguments of the test folder; the driver's tests have one.
    int folderArgument = 0;

    int needs() const;
    // "usage: korvelo --droptest FOLDER DEST MODE NAME…".
    QString usageLine() const;
};

// The options in the order they are looked for.
const QList<Option> &options();

// The option that acts and what follows it.
struct Request
{
    Option option;
    // The fixed arguments after the option, as typed.
    QStringList arguments;
    // The tail (names, cards), as typed.
    QStringList tail;
    // The driver's `stacked`: "--stacktest", or "--autotest" with "--stacked" anywhere.
    bool stacked = false;

    // The test folder, absolute; empty for the runs without a driver.
    QString folder() const;
    // Argument `index` as an absolute path (relative ones against the current folder).
    QString path(int index) const;
};

// What can be started in this build. A test whose code isn't there has no starter, and its
// option is passed over, the run saying so.
struct Starters
{
    // The built-in test driver, started on `request` (its test folder, arguments, stacked).
    std::function<void(const Request &request)> driver;
    // Which of the driver's options it runs in this build; unset, every one.
    std::function<bool(const QString &option)> driverRuns;
    // The video project and video ingest runs.
    std::function<void(const Request &request)> videoProject;
    std::function<void(const Request &request)> videoIngest;
    // Asks the Lightroom plug-in for a project's delivery collections; unset sends none.
    std::function<void(const Project &project)> sendCollections = [](const Project &project) {
        LightroomLink::sendCollections(project);
    };

    bool canStart(const Option &option) const;
};

// What a command line asks of the dispatch. The options are looked at in the order of
// options(): the first present one short of its arguments stops the search with its usage
// line (a half-given test would leave the program up in test mode with nothing to do),
// one that this build can't start is noted and passed over, and the first that can start
// acts.
struct Choice
{
    std::optional<Request> request;
    // The usage line of the option short of its arguments; empty when none was.
    QString usage;
    // The options on the line passed over because this build can't start them.
    QStringList notBuilt;
};

// The choice made on `arguments` (the program's path first).
Choice find(const QStringList &arguments, const Starters &starters);

// "[\"a\", \"b\"]": a list as the self-tests print it.
QString printedList(const QStringList &items);

// A run's line for standard output and the status the process ends with.
struct Outcome
{
    QString line;
    int status = 0;
};

// "--makefolders": gives the project of `folder` its RAWS / FINALS folders. Fails (status
// 1, nothing changed) when the folder holds no project, the project has photos already,
// or its file can't be saved.
Outcome makeFolders(const QString &folder, const std::function<void(const Project &)> &sendCollections);

// "--forgettestprojects": drops the throw-away projects of test runs from "projects" and
// from "currentProject".
Outcome forgetTestProjects();
// Whether a project path belongs to a test run.
bool isTestPath(const QString &path);

// Ends the run with `status` once the event loop runs (the launch step comes before it),
// through the delegate's quit handling.
void quitWith(AppDelegate &delegate, int status);

// Starts the request's test in `delegate`'s run; the runs here print their line and quit
// with their status. An option short of its arguments prints its usage line on standard
// error and quits with status 2; self-test options this build can't start say so there and
// quit with status 1. False when the line holds no self-test option.
bool start(AppDelegate &delegate, const QStringList &arguments, const Starters &starters);

} // namespace SelfTestDispatch
