/*
 * Checks that files and settings kept under the name Tavrin are carried over to Korvelo, and that
 * whatever Korvelo already holds wins over them. The folder tests call the resolver on a temporary
 * data folder, then the argument-free lookup on the user's own data location. The settings test
 * calls migrateDefaults three times on the same pair of JSON files: before the earlier one exists,
 * once it is filled, and after a mark in the current settings says the work is done.
 */
#include "KorveloCore/Support/AppPaths.h"

#include "Platform/Settings/Defaults.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "tests/support/TestFiles.h"

using TestFiles::put;
using TestFiles::contents;
namespace {

} // namespace

TEST(AppPaths, MovesTheEarlierFolderOnce)
{
    QTemporaryDir data;
    put(data.filePath("Tavrin/Thumbnails/a.jpg"), "thumb");
    put(data.filePath("Tavrin/Ingest ledger.txt"), "ledger");

    // The move is a side effect of asking for the path, and it takes nested folders along with the
    // loose files.
    EXPECT_EQ(AppPaths::resolveSupport(data.path()), data.filePath("Korvelo"));
    EXPECT_FALSE(QFileInfo::exists(data.filePath("Tavrin")));
    EXPECT_EQ(contents(data.filePath("Korvelo/Thumbnails/a.jpg")), "thumb");
    EXPECT_EQ(contents(data.filePath("Korvelo/Ingest ledger.txt")), "ledger");

    // A later "Tavrin" (the old edition run again) is never moved over the current folder.
    put(data.filePath("Tavrin/Ingest ledger.txt"), "newer");
    // Both folders exist now, so each keeps its own ledger: "newer" in one, "ledger" in the other.
    EXPECT_EQ(AppPaths::resolveSupport(data.path()), data.filePath("Korvelo"));
    EXPECT_EQ(contents(data.filePath("Tavrin/Ingest ledger.txt")), "newer");
    EXPECT_EQ(contents(data.filePath("Korvelo/Ingest ledger.txt")), "ledger");
}

TEST(AppPaths, NothingToMoveCreatesNothing)
{
    QTemporaryDir data;
    // The path comes back although no such folder exists, so a caller can't take the answer as
    // proof that it does.
    EXPECT_EQ(AppPaths::resolveSupport(data.path()), data.filePath("Korvelo"));
    EXPECT_TRUE(QDir(data.path()).isEmpty());
}

TEST(AppPaths, SupportIsInTheUsersDataFolder)
{
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // This has to be on disk before the first call of support() in the process, because a later
    // call moves nothing.
    put(dataFolder + "/Tavrin/Pending backups.txt", "journal");
    EXPECT_EQ(AppPaths::support(), dataFolder + "/Korvelo");
    EXPECT_EQ(contents(dataFolder + "/Korvelo/Pending backups.txt"), "journal");
    put(dataFolder + "/Tavrin/x", "later");
    EXPECT_EQ(AppPaths::support(), dataFolder + "/Korvelo");
    EXPECT_TRUE(QFileInfo::exists(dataFolder + "/Tavrin/x")) << "only the first read may move";
}

TEST(AppPaths, MigratesTheNineSettingsOnce)
{
    QTemporaryDir dir;
    const QString earlierFile = dir.filePath("Tavrin/Defaults.json");
    Defaults current(dir.filePath("Korvelo/Defaults.json"));

    AppPaths::migrateDefaults(current, earlierFile);
    // Setting the mark here would shut out earlier settings that turn up later, as the ones
    // written below do.
    EXPECT_FALSE(current.contains("migratedFromTavrin")) << "no earlier settings: try again next launch";

    QDir().mkpath(dir.filePath("Tavrin"));
    {
        // The block syncs and closes the earlier settings before migrateDefaults is given their
        // path, so the values are in the file by then.
        Defaults earlier(earlierFile);
        earlier.setValue("cullMode", "fast");
        earlier.setValue("lastFolder", "/old/folder");
        earlier.setValue("zoomAmount", 0.5);
        earlier.setValue("ingestTemplate", QVariantMap{{"a", QVariantList{1, "two"}}});
        earlier.setValue("ingestPrimary", QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
        earlier.setValue("stackPanelHidden", true);
        earlier.setValue("somethingElse", "never copied");
        earlier.sync();
    }
    // Set before the migration so that both sides hold lastFolder and the call has to choose
    // between them.
    current.setValue("lastFolder", "/current/folder");

    AppPaths::migrateDefaults(current, earlierFile);
    EXPECT_EQ(current.boolValue("migratedFromTavrin"), true);
    EXPECT_EQ(current.stringValue("cullMode"), "fast");
    EXPECT_EQ(current.stringValue("lastFolder"), "/current/folder") << "the current value wins";
    EXPECT_EQ(current.doubleValue("zoomAmount"), 0.5);
    // The whole number went in as an int and is compared as a qint64 after its trip through the
    // file.
    EXPECT_EQ(current.dictionaryValue("ingestTemplate"), (QVariantMap{{"a", QVariantList{qint64(1), "two"}}}));
    EXPECT_EQ(current.dateValue("ingestPrimary"), QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    EXPECT_EQ(current.boolValue("stackPanelHidden"), true);
    EXPECT_FALSE(current.contains("somethingElse"));
    // A setting the earlier file lacks stays unset here rather than being filled with a default.
    EXPECT_FALSE(current.contains("bestFaceOnTop"));

    {
        Defaults earlier(earlierFile);
        earlier.setValue("bestFaceOnTop", true);
        earlier.sync();
    }
    // The earlier file now offers a setting the current one lacks, so only the mark left by the
    // second call can keep it out.
    AppPaths::migrateDefaults(current, earlierFile);
    EXPECT_FALSE(current.contains("bestFaceOnTop")) << "values written after the migration are never copied";
}
