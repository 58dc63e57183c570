/*
 * Checks how the command line is read at launch: the face check's path, the paths to ingest, a
 * folder or files to open, the request handed to a copy already running, and whether the Home
 * screen shows. Most tests walk a table of arguments, and each puts the program's path in front,
 * as a real command line has it. Missing and empty results are kept apart throughout.
 */
#include "Korvelo/Shell/Launch/LaunchArguments.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The program's own path comes first, so what the tests call the first argument is the second
// entry of the list.
QStringList command(const QStringList &arguments)
{
    return QStringList{QStringLiteral("/usr/bin/korvelo")} + arguments;
}

} // namespace

TEST(LaunchArguments, FaceCheckTakesThePathAfterTheFirstOption)
{
    const struct
    {
        const char *name;
        QStringList arguments;
        // Unset both when the option is absent and when nothing follows it. Whatever does follow
        // is taken as the path, even with a leading dash.
        std::optional<QString> path;
    } cases[] = {
        {"alone", {"--facecheck"}, std::nullopt},
        {"absent", {"/a.jpg"}, std::nullopt},
        {"with a path", {"--x", "--facecheck", "/a.jpg"}, "/a.jpg"},
        {"twice", {"--facecheck", "/a.jpg", "--facecheck", "/b.jpg"}, "/a.jpg"},
        {"a path like an option", {"--facecheck", "-odd.jpg"}, "-odd.jpg"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LaunchArguments::faceCheckPath(command(row.arguments)), row.path);
    }
}

TEST(LaunchArguments, IngestTakesThePathsUpToTheNextOption)
{
    const struct
    {
        const char *name;
        QStringList arguments;
        // Unset when the option is absent or comes last, but an empty list when another option
        // follows it at once.
        std::optional<QStringList> paths;
    } cases[] = {
        {"paths then an option", {"--ingest", "/a", "/b", "--x", "/c"}, QStringList{"/a", "/b"}},
        {"last", {"/a", "--ingest"}, std::nullopt},
        {"an option right after", {"--ingest", "--x"}, QStringList{}},
        {"absent", {"/a"}, std::nullopt},
        {"cleaned", {"--ingest", "/a/../b/"}, QStringList{"/b"}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LaunchArguments::ingestPaths(command(row.arguments)), row.paths);
    }
}

TEST(LaunchArguments, OnlyAFirstArgumentThatIsNoOptionNorFileIsAFolderToOpen)
{
    QTemporaryDir here;
    const QString photo = here.filePath("a.jpg");
    // Opening for writing creates the file, and it stays empty: what counts is that it is a file,
    // not what it holds.
    QFile(photo).open(QIODevice::WriteOnly);
    EXPECT_EQ(LaunchArguments::folderArgument(command({"/photos", "/more"})), QStringLiteral("/photos"));
    EXPECT_EQ(LaunchArguments::folderArgument(command({here.path()})), here.path());
    EXPECT_EQ(LaunchArguments::folderArgument(command({"--autotest", "/photos"})), std::nullopt);
    EXPECT_EQ(LaunchArguments::folderArgument(command({})), std::nullopt);
    EXPECT_EQ(LaunchArguments::folderArgument(command({photo, here.path()})), std::nullopt) << "files to open";
    // The first argument decides: the photo before the folder means files to open, the folder
    // before the photo does not.
    EXPECT_TRUE(LaunchArguments::namesFiles(command({photo, here.path()})));
    EXPECT_FALSE(LaunchArguments::namesFiles(command({here.path(), photo})));
}

// A second launch hands its paths to a copy that runs in another folder, so relative
// paths must arrive whole.
TEST(LaunchArguments, ASecondLaunchHandsOverItsPathsAsAbsoluteFileUrls)
{
    QTemporaryDir here;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(here.path()));
    // Has to run while the current folder is the temporary one, since that is what the relative
    // name is completed from.
    const QStringList urls = LaunchArguments::openRequest(command({"a b.jpg", "--x", "/y/b.jpg"}));
    // Restored before the first assertion, so a failure can't leave later tests in a folder that
    // is about to be deleted.
    QDir::setCurrent(before);

    // Three arguments give two URLs, as the option is left out.
    ASSERT_EQ(urls.size(), 2);
    // Compared as a local path, because the URL may write the space in the name in encoded form.
    EXPECT_EQ(QUrl(urls[0]).toLocalFile(), here.filePath(QStringLiteral("a b.jpg")));
    EXPECT_EQ(urls[1], QStringLiteral("file:///y/b.jpg"));
}

// The Home screen at launch: with no folder given outside a self-test run unless the
// setting holds false ("KV_HOME" set wins over everything).
TEST(LaunchArguments, TheHomeScreenShowsWithoutAFolderUnlessTurnedOff)
{
    const struct
    {
        const char *name;
        QStringList arguments;
        bool selfTest;
        // Unset is a state of its own and shows the Home screen just as true does; only a stored
        // false turns it off.
        std::optional<bool> setting;
        bool homeVariable;
        bool shows;
    } cases[] = {
        {"no arguments, setting unset", {}, false, std::nullopt, false, true},
        {"an option first", {"--ingest", "/a"}, false, true, false, true},
        {"setting off", {}, false, false, false, false},
        {"setting off, KV_HOME", {}, false, false, true, true},
        {"a folder", {"/photos"}, false, std::nullopt, false, false},
        {"a folder, KV_HOME", {"/photos"}, false, std::nullopt, true, true},
        {"self-test", {"--autotest"}, true, std::nullopt, false, false},
        {"self-test, KV_HOME", {"--autotest"}, true, std::nullopt, true, true},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LaunchArguments::showsHome(command(row.arguments), row.selfTest, row.setting, row.homeVariable),
                  row.shows);
    }
}
