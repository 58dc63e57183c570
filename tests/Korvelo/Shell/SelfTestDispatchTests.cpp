/*
 * Checks how a command line is turned into one self-test run, and two of the runs themselves. The
 * table test feeds argument lists and sets of starters to find and compares the choice it returns,
 * without starting anything. The other tests call forgetTestProjects and makeFolders directly and
 * read the outcome: a line of text and an exit status. The first of these works on the stored
 * settings, the second on a project saved in a temporary folder, with a callback that records
 * which projects asked for their collections.
 */
#include "Korvelo/Shell/SelfTestDispatch.h"

#include "Korvelo/Shell/SelfTests/SelfTestOptions.h"

#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/ImmutableFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString program = QStringLiteral("/usr/bin/korvelo");

// Every starter is set, but to a function that does nothing, since the tests look only at what
// find chooses. driverRuns stays unset, and the driver's tests are still chosen then: leaving it
// out limits nothing.
SelfTestDispatch::Starters everyStarter()
{
    SelfTestDispatch::Starters starters;
    starters.driver = [](const SelfTestDispatch::Request &) {};
    starters.videoProject = starters.driver;
    starters.videoIngest = starters.driver;
    return starters;
}

// A build whose driver runs the key test alone.
SelfTestDispatch::Starters keyTestOnly()
{
    SelfTestDispatch::Starters starters = everyStarter();
    // With driverRuns set, a driver that is present still counts as missing for each option it
    // refuses, so --menutest ends up in notBuilt below.
    starters.driverRuns = [](const QString &option) { return option == QLatin1String("--keytest"); };
    return starters;
}

// One command line and the choice expected for it. The members after option have defaults, so a
// row can stop as soon as the rest is empty.
struct Case
{
    const char *name;
    QStringList arguments;
    SelfTestDispatch::Starters starters;
    // None: no option acts.
    std::optional<QString> option;
    // The arguments the option can't do without, in their order; tail takes the open list of names
    // or cards that follows them.
    QStringList fixed = {};
    QStringList tail = {};
    // What folder() should give. It is mostly the first fixed argument, but --projecttest has its
    // root third, after two cards, and the video runs have none.
    QString folder = {};
    bool stacked = false;
    QString usage = {};
    // Options that were on the line with their arguments but were passed over for want of a
    // starter.
    QStringList notBuilt = {};
};

// The usage line of an option short of its arguments: what is missing comes with it.
QString usage(const char *option, const char *arguments)
{
    // The arguments can hold "…", which Latin-1 can't express, so they are read as UTF-8; option
    // names are plain ASCII.
    return QStringLiteral("usage: korvelo ") + QLatin1String(option) + u' ' + QString::fromUtf8(arguments);
}

} // namespace

// Which option acts and what it is given, by the order of the table, the arguments each
// needs and where its list ends; an option short of its arguments stops the line with its
// usage, and one this build lacks is passed over.
TEST(SelfTestDispatch, TheFirstOptionWithItsArgumentsActs)
{
    // The order of the table decides, not the order on the line. With "--menutest /m --sorttest
    // /s", --sorttest is looked at first, has one of its two arguments and stops the line,
    // although --menutest is complete. With "--autotest /a --keytest" the complete --autotest is
    // met first, so the short --keytest is never reported. An open list either ends at the next
    // option, as --eventstresstest keeps /c1 and /c2 but not --x or /c3, or runs over options to
    // the end, as --selectstest keeps --x.
    const QList<Case> cases{
        {"a-lone-option-asks-for-its-folder", {program, "--autotest"}, everyStarter(), std::nullopt, {}, {}, {}, false,
         usage("--autotest", "FOLDER")},
        {"one-short-stops-the-line-though-a-later-one-could-act",
         {program, "--menutest", "/m", "--sorttest", "/s"}, everyStarter(), std::nullopt, {}, {}, {}, false,
         usage("--sorttest", "FOLDER CODES")},
        {"a-short-option-below-the-one-that-acts-is-left-alone",
         {program, "--autotest", "/a", "--keytest"}, everyStarter(), "--autotest", {"/a"}, {}, "/a"},
        {"higher-in-the-table-wins",
         {program, "--keytest", "/k", "--autotest", "/a"}, everyStarter(), "--autotest", {"/a"}, {}, "/a"},
        {"stacked-anywhere-stacks-the-autotest",
         {program, "--stacked", "--autotest", "/a"}, everyStarter(), "--autotest", {"/a"}, {}, "/a", true},
        {"the-stack-test-is-stacked", {program, "--stacktest", "/f", "/out"}, everyStarter(), "--stacktest",
         {"/f", "/out"}, {}, "/f", true},
        {"names-run-to-the-end", {program, "--droptest", "/f", "/d", "copy", "a.jpg", "-b.jpg"}, everyStarter(),
         "--droptest", {"/f", "/d", "copy"}, {"a.jpg", "-b.jpg"}, "/f"},
        {"a-drop-without-names-asks-for-them", {program, "--droptest", "/f", "/d", "move"}, everyStarter(), std::nullopt,
         {}, {}, {}, false, usage("--droptest", "FOLDER DEST MODE NAME…")},
        {"a-short-option-this-build-lacks-still-gives-its-usage", {program, "--droptest", "a", "b", "c"}, {},
         std::nullopt, {}, {}, {}, false, usage("--droptest", "FOLDER DEST MODE NAME…")},
        {"cards-run-to-the-next-option",
         {program, "--eventstresstest", "/r", "/b", "/o", "/c1", "/c2", "--x", "/c3"}, everyStarter(),
         "--eventstresstest", {"/r", "/b", "/o"}, {"/c1", "/c2"}, "/r"},
        {"cards-run-to-the-end-over-options",
         {program, "--selectstest", "/r", "/b", "/o", "/c1", "--x"}, everyStarter(), "--selectstest",
         {"/r", "/b", "/o"}, {"/c1", "--x"}, "/r"},
        {"the-project-test-folder-is-its-root",
         {program, "--projecttest", "/c1", "/c2", "/root", "/out"}, everyStarter(), "--projecttest",
         {"/c1", "/c2", "/root", "/out"}, {}, "/root"},
        {"a-test-without-its-driver-is-passed-over",
         {program, "--autotest", "/a", "--forgettestprojects"}, {}, "--forgettestprojects", {}, {}, {}, false, {},
         {"--autotest"}},
        {"a-driver-test-not-yet-run-is-passed-over",
         {program, "--menutest", "/m", "--keytest", "/k"}, keyTestOnly(), "--keytest", {"/k"}, {}, "/k", false, {},
         {"--menutest"}},
        {"the-video-runs-have-no-test-folder", {program, "--videoingesttest", "/out", "/card"}, everyStarter(),
         "--videoingesttest", {"/out"}, {"/card"}, ""},
        {"a-video-run-without-its-window-is-passed-over", {program, "--videoprojecttest", "/out"}, {}, std::nullopt, {},
         {}, {}, false, {}, {"--videoprojecttest"}},
        {"the-program-path-is-no-option", {"--autotest", "/a"}, everyStarter(), std::nullopt},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const SelfTestDispatch::Choice choice = SelfTestDispatch::find(row.arguments, row.starters);
        // Usage and passed-over options are compared before the request, because rows where
        // nothing acts have only these to check.
        EXPECT_EQ(choice.usage, row.usage);
        EXPECT_EQ(choice.notBuilt, row.notBuilt);
        const std::optional<SelfTestDispatch::Request> &found = choice.request;
        // A mismatch here ends the whole test, not just the row, since reading either optional
        // below would then be invalid.
        ASSERT_EQ(found.has_value(), row.option.has_value());
        if (!found)
            continue;
        EXPECT_EQ(found->option.name, *row.option);
        EXPECT_EQ(found->arguments, row.fixed);
        EXPECT_EQ(found->tail, row.tail);
        EXPECT_EQ(found->folder(), row.folder);
        EXPECT_EQ(found->stacked, row.stacked);
    }
}

// The options dispatched are exactly those that make a run a self-test run.
TEST(SelfTestDispatch, DispatchesExactlyTheSelfTestOptions)
{
    QStringList dispatched;
    for (const SelfTestDispatch::Option &option : SelfTestDispatch::options())
        dispatched.append(option.name);
    QStringList listed = SelfTestOptions::all();
    // The order of options() carries their priority and all() needn't share it, so both are sorted
    // first. Duplicates survive the sort, so a name dispatched twice would still show.
    dispatched.sort();
    listed.sort();
    EXPECT_EQ(dispatched, listed);
}

// Only test runs' projects go; the current project moves to the first one left, or goes.
TEST(SelfTestDispatch, ForgettingTestProjectsKeepsTheUsersOwn)
{
    struct Row
    {
        const char *name;
        QStringList projects;
        QString current;
        QString line;
    };
    // In the first row three of five go: the one under /tmp/korvelo-test-Ab1 and those under the
    // KV-sample-raws and KV-unplug-test folders. /tmpfiles/Gala stays, as it merely begins with
    // the same letters as /tmp. The current project was among those removed, so the first one
    // left, /home/ana/Jobs/Gala, takes its place.
    const QList<Row> rows{
        {"one-left-becomes-current",
         {"/tmp/korvelo-test-Ab1/Gala", "/home/ana/Jobs/Gala", "/media/ana/KV-sample-raws/Gala", "/data/KV-unplug-test/X",
          "/tmpfiles/Gala"},
         "/tmp/korvelo-test-Ab1/Gala",
         R"(removed 3 test projects; list now: ["/home/ana/Jobs/Gala", "/tmpfiles/Gala"]; current: /home/ana/Jobs/Gala)"},
        {"none-left-removes-the-current", {"/tmp/korvelo-test-Ab1/Gala"}, "/tmp/korvelo-test-Ab1/Gala",
         "removed 1 test projects; list now: []; current: none"},
        {"a-real-current-stays", {"/private/tmp/korvelo-test-Q/Gala", "/home/ana/Wed"}, "/home/ana/Wed",
         R"(removed 1 test projects; list now: ["/home/ana/Wed"]; current: /home/ana/Wed)"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Defaults &settings = Defaults::standard();
        // Both keys are written anew for each row, so no row starts from what the one before left
        // behind.
        settings.setValue(ProjectStore::projectsKey, row.projects);
        settings.setValue(ProjectStore::currentKey, row.current);
        const SelfTestDispatch::Outcome outcome = SelfTestDispatch::forgetTestProjects();
        EXPECT_EQ(outcome.line, row.line);
        EXPECT_EQ(outcome.status, 0);
    }
}

namespace {

// Gives each test its own temporary root and an empty record of callbacks. gala() puts a project
// on disk, makeFolders() runs the self-test on a folder, and sent then tells whether the run got
// as far as asking for the collections.
class MakeFolders : public testing::Test
{
protected:
    Project gala(bool ingested = false)
    {
        Project project;
        project.name = QStringLiteral("Gala");
        project.firstDay = QDateTime(QDate(2025, 6, 14), QTime(12, 0));
        // Stands for a project that already has photos, which the run must refuse.
        project.ingested = ingested;
        // Two collections, which the outcome line reports as "2 Event Finals folders".
        project.deliveryCollections = QStringList{QStringLiteral("Speeches"), QStringLiteral("First dance")};
        project.folder = root.filePath(QStringLiteral("Gala_14-Jun-2025"));
        // The folder has to exist before save, which writes the project into it.
        QDir().mkpath(project.folder);
        project.save();
        return project;
    }

    SelfTestDispatch::Outcome makeFolders(const QString &folder)
    {
        // The callback only notes the name, so a test can tell that it was called, how often and
        // for which project.
        return SelfTestDispatch::makeFolders(folder, [this](const Project &project) { sent.append(project.name); });
    }

    QTemporaryDir root;
    QStringList sent;
};

// Shared by both refusals: the line doesn't say which of the two reasons applied.
const QString notMoved = QStringLiteral("not moved: no project there, or it already has photos");

} // namespace

TEST_F(MakeFolders, LaysOutRawsAndFinalsAndAsksForTheCollections)
{
    const Project project = gala();
    const SelfTestDispatch::Outcome outcome = makeFolders(project.folder);
    EXPECT_EQ(outcome.line, QStringLiteral("Gala_14-Jun-2025: RAWS / FINALS, 2 Event Finals folders, kept with files: []"));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(QFileInfo(project.folder + QStringLiteral("/RAWS")).isDir());
    EXPECT_TRUE(QFileInfo(project.folder + QStringLiteral("/FINALS/Event Finals")).isDir());
    // Loaded again from disk, because the local project is a copy from before the run and wouldn't
    // show whether the flag was saved.
    EXPECT_EQ(Project::load(project.folder)->rawsAndFinals, true);
    EXPECT_EQ(sent, QStringList{QStringLiteral("Gala")});
}

// No project, or one with photos already: nothing changes and the run fails.
TEST_F(MakeFolders, NoProjectOrOneWithPhotosFailsAndChangesNothing)
{
    // The root itself never had a project saved in it, so it serves as the folder without one.
    EXPECT_EQ(makeFolders(root.path()).line, notMoved);
    EXPECT_EQ(makeFolders(root.path()).status, 1);

    const Project project = gala(true);
    const SelfTestDispatch::Outcome outcome = makeFolders(project.folder);
    EXPECT_EQ(outcome.line, notMoved);
    EXPECT_EQ(outcome.status, 1);
    // Compares the whole saved project, so a change to any field that its equality covers would
    // show, not only to rawsAndFinals.
    EXPECT_EQ(Project::load(project.folder), project);
    EXPECT_FALSE(QFileInfo::exists(project.folder + QStringLiteral("/RAWS")));
    // sent gathers over the whole test, so this covers the runs on the root as well.
    EXPECT_TRUE(sent.isEmpty());
}

// A project file that can't be saved fails the run before any folder is made.
TEST_F(MakeFolders, AProjectThatCannotBeSavedFailsBeforeAnyFolder)
{
    const Project project = gala();
    // Locked only after gala() has returned, since making the folder and saving the project need
    // to write there.
    ImmutableFile locked(project.folder);
    // Setting the immutable flag takes a privilege and a file system that supports it. Without
    // them the save would succeed and the test would prove nothing, so it is skipped.
    if (!locked.isSet())
        GTEST_SKIP() << "chattr +i is refused here";
    const SelfTestDispatch::Outcome outcome = makeFolders(project.folder);
    // Only the start of the line is pinned; the full line is printed if the check fails.
    EXPECT_TRUE(outcome.line.startsWith(QStringLiteral("not moved: "))) << outcome.line.toStdString();
    EXPECT_EQ(outcome.status, 1);
    EXPECT_FALSE(QFileInfo::exists(project.folder + QStringLiteral("/RAWS")));
    EXPECT_TRUE(sent.isEmpty());
}
