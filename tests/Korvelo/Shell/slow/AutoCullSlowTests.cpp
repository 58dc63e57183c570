/*
 * Drives the environment-started stress run from start to finish: a temporary folder is filled
 * with photos, variables describe the run, and StartupDiagnostics::start sets it going on a real
 * MainController. The test then waits on the shared AutoCull and judges the run by the
 * controller's final place, the number of scans asked for and the notes in the hang log. The
 * variables have to be set before the start call.
 */
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/Shell/SelfTests/AutoCull.h"
#include "Korvelo/Shell/EventMonitors.h"
#include "Korvelo/Shell/SelfTests/HangWatch.h"
#include "Korvelo/Shell/Launch/StartupDiagnostics.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// A stress run as a user starts it: "KV_AUTOCULL=300,150" with "KV_AUTOCULL_OPEN" opens
// the folder, shows its first photo in the loupe and steps through 300 photos at the
// given pace, noting its progress in the hang log. "KV_PEOPLE_SCAN" naming a folder
// without a project scans nothing.
TEST(AutoCullSlow, StepsThroughThreeHundredPhotosInTheLoupe)
{
    QTemporaryDir folder;
    const QString photos = folder.filePath(QStringLiteral("photos"));
    QDir().mkpath(photos);
    // One photo more than the steps: 300 steps from position 0 end at position 300, the last of
    // 301.
    for (int i = 0; i <= 300; ++i)
        Fixtures::writeJpeg(photos, QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
    Defaults::standard().setValue(QStringLiteral("cullModeDefault"), QStringLiteral("single"));
    const QString log = folder.filePath(QStringLiteral("hang.txt"));
    qputenv("KV_HANG_LOG", QFile::encodeName(log));
    qputenv("KV_AUTOCULL", "300,150");
    qputenv("KV_AUTOCULL_OPEN", QFile::encodeName(photos));
    qputenv("KV_PEOPLE_SCAN", QFile::encodeName(folder.path()));

    MainController main;
    EventMonitors monitors(main, true);
    int scans = 0;
    StartupDiagnostics::People people;
    // Counts calls instead of scanning, so a scan request shows up as a number above 0.
    people.scan = [&](const Project &) { ++scans; };
    people.isScanning = [](const QString &) { return false; };
    StartupDiagnostics::start(main, people);
    ASSERT_NE(AutoCull::shared(), nullptr);
    ASSERT_TRUE(Wait::until([] { return AutoCull::shared()->isDone(); }, 120s));

    EXPECT_EQ(main.place().mode(), MainController::Mode::loupe);
    EXPECT_EQ(main.place().position(), 300);
    EXPECT_EQ(scans, 0);
    QStringList notes;
    // Only lines holding the "  -- " separator are notes; other log lines, such as stalls on a
    // busy machine, are dropped before the exact comparison.
    for (const QString &line : QString::fromUtf8(TestFiles::contents(log)).split(u'\n', Qt::SkipEmptyParts))
        if (line.contains(QStringLiteral("  -- ")))
            notes.append(line.section(QStringLiteral("  -- "), 1));
    EXPECT_EQ(notes, (QStringList{QStringLiteral("preview opened"), QStringLiteral("autocull 100 frames"),
                                  QStringLiteral("autocull 200 frames"), QStringLiteral("autocull 300 frames"),
                                  QStringLiteral("autocull done, 300 frames")}));
    // The shared objects outlive a test unless cleared; they go here while main still exists.
    HangWatch::setShared(nullptr);
    AutoCull::setShared(nullptr);
}
