/*
 * Checks when the plug-in shipped with the app is copied into the modules folder, when it is left
 * alone, and which text reports the outcome. A fixture lays out the shipped plug-in and a home
 * folder under one temporary root and stands in for the host application. Most tests install once,
 * alter the disk or the fixture, then install again and compare the result text. That text also
 * feeds restartAlert, so its wording carries meaning between calls.
 */
#include "Korvelo/Shell/Updates/PluginInstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Makes missing parent folders first. A failed assertion leaves only this helper, so the calling
// test goes on with the failure recorded.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A file that can't be opened reads as empty, so a missing file and an empty one look alike to the
// caller.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A shipped plug-in, a home with a modules folder, and a Lightroom Classic whose list
// and running state the test sets.
struct PluginFixture
{
    // The paths below are initialised from root, so it must stay declared first. Its destructor
    // removes the whole tree.
    QTemporaryDir root;
    QString shipped = root.filePath(QStringLiteral("app/Korvelo.lrplugin"));
    QString modules = root.filePath(QStringLiteral("home/Library/Application Support/Adobe/Lightroom/Modules"));
    QString installed = modules + QStringLiteral("/Korvelo.lrplugin");
    QString added;
    bool running = false;

    // One plain file, one hidden file and one file in a sub-folder, so the stale-copy rows can
    // alter each kind. The modules folder isn't created here.
    PluginFixture()
    {
        writeFile(shipped + QStringLiteral("/Info.lua"), "return { LrSdkVersion = 6 }");
        writeFile(shipped + QStringLiteral("/.version"), "1");
        writeFile(shipped + QStringLiteral("/Resources/icon.png"), "png");
    }

    // The callbacks capture this and read the members when called, so a test can change added or
    // running between installs. The returned object must not outlive the fixture.
    LightroomClassic lightroom()
    {
        return LightroomClassic{[this] { return std::optional<QString>(modules); }, QString(), [this] { return added; },
                                [this] { return running; }};
    }
    QString install() { return PluginInstaller::installIfNeeded(shipped, lightroom()); }
};

} // namespace

TEST(PluginInstaller, InstallsOnceThenFindsItUpToDate)
{
    PluginFixture fixture;
    EXPECT_EQ(fixture.install(), QStringLiteral("installed to ") + fixture.installed);
    EXPECT_EQ(readFile(fixture.installed + QStringLiteral("/Resources/icon.png")), "png");
    EXPECT_EQ(fixture.install(), QStringLiteral("up to date"));

    EXPECT_EQ(PluginInstaller::installIfNeeded(std::nullopt, fixture.lightroom()), QStringLiteral("no plug-in in the app"));
}

TEST(PluginInstaller, WhatMakesTheInstalledCopyStale)
{
    const struct
    {
        const char *name;
        std::function<void(const QString &installed)> change;
        // Top-level names and contents decide: an extra, missing or changed entry there brings a
        // new copy, but a changed file inside Resources goes unnoticed.
        bool replaced;
    } cases[] = {
        {"a changed hidden top-level file", [](const QString &at) { writeFile(at + QStringLiteral("/.version"), "0"); }, true},
        {"an extra file", [](const QString &at) { writeFile(at + QStringLiteral("/.DS_Store"), ""); }, true},
        {"a missing file", [](const QString &at) { QFile::remove(at + QStringLiteral("/Info.lua")); }, true},
        {"an extra sub-folder", [](const QString &at) { QDir().mkpath(at + QStringLiteral("/Old")); }, true},
        {"a changed file in a sub-folder", [](const QString &at) { writeFile(at + QStringLiteral("/Resources/icon.png"), "old"); }, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        PluginFixture fixture;
        ASSERT_TRUE(fixture.install().startsWith(QLatin1String("installed")));
        row.change(fixture.installed);
        EXPECT_EQ(fixture.install().startsWith(QLatin1String("installed")), row.replaced);
        // Holds for the row that isn't replaced as well, where icon.png still reads "old", so
        // isUpToDate and installIfNeeded must judge by the same comparison.
        EXPECT_EQ(PluginInstaller::isUpToDate(fixture.shipped, fixture.installed), true);
    }
}

TEST(PluginInstaller, APlugInAddedElsewhereIsLeftAlone)
{
    PluginFixture fixture;
    // The list is one string with paths separated by semicolons; only the first entry is this
    // plug-in, and it lies outside the modules folder.
    fixture.added = QStringLiteral("/Volumes/Work/Korvelo.lrplugin;/Other/Some.lrplugin");
    EXPECT_EQ(fixture.install(), QStringLiteral("already added in Lightroom's Plug-in Manager"));
    // The check comes before any writing, so not even the modules folder has been made.
    EXPECT_FALSE(QFileInfo::exists(fixture.modules));

    // Listed in the modules folder itself: kept current like any copy there.
    fixture.added = fixture.installed;
    // Nothing has been copied yet at this point, so being listed there must lead to a first
    // install.
    EXPECT_TRUE(fixture.install().startsWith(QLatin1String("installed")));
}

// The link itself has to be removed and a real folder put in its place. Writing through it would
// overwrite the user's files in the linked folder.
TEST(PluginInstaller, ALinkedCopyIsReplacedAndItsTargetKept)
{
    PluginFixture fixture;
    const QString own = fixture.root.filePath(QStringLiteral("mine/Korvelo.lrplugin"));
    writeFile(own + QStringLiteral("/Info.lua"), "the user's own");
    QDir().mkpath(fixture.modules);
    ASSERT_TRUE(QFile::link(own, fixture.installed));

    EXPECT_TRUE(fixture.install().startsWith(QLatin1String("installed")));
    EXPECT_FALSE(QFileInfo(fixture.installed).isSymLink());
    EXPECT_EQ(readFile(own + QStringLiteral("/Info.lua")), "the user's own");
    EXPECT_EQ(readFile(fixture.installed + QStringLiteral("/Info.lua")), "return { LrSdkVersion = 6 }");
}

TEST(PluginInstaller, AFailureChangesNothingAndSaysWhy)
{
    PluginFixture fixture;
    // A plain file named Library stops the modules path beneath it from being created, whatever
    // the user's permissions.
    writeFile(fixture.root.filePath(QStringLiteral("home/Library")), "a file where a folder belongs");
    const QString result = fixture.install();
    EXPECT_TRUE(result.startsWith(QLatin1String("couldn't install: "))) << result.toStdString();

    // This machine: no modules folder at all.
    const QString here = PluginInstaller::installIfNeeded(fixture.shipped, LightroomClassic::onThisMachine());
    EXPECT_EQ(here, QStringLiteral("couldn't install: Lightroom Classic has no Linux version, so there is no modules folder to install into"));
}

TEST(PluginInstaller, TheRestartAlertOnlyAfterACopyWhileLightroomRuns)
{
    PluginFixture fixture;
    fixture.running = true;
    // The result text is kept because the alert depends on it: this first install copies, while
    // the repeat below reports "up to date" and must give no alert even with the host running.
    const QString first = fixture.install();
    const std::optional<Alert> alert = PluginInstaller::restartAlert(first, fixture.lightroom().isRunning());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, QStringLiteral("Restart Lightroom to use the Korvelo plug-in"));
    EXPECT_FALSE(PluginInstaller::restartAlert(fixture.install(), true)); // up to date
    EXPECT_FALSE(PluginInstaller::restartAlert(first, false));           // not running
}
