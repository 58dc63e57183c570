/*
 * Checks the text of the person tab's note and what start sets going from environment variables.
 * The note is a plain function of name, sizes and sort method. The second test sets variables,
 * calls start and looks at the shared AutoCull and HangWatch, which last beyond a single call and
 * so have to be left clear.
 */
#include "Korvelo/Shell/Launch/StartupDiagnostics.h"

#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/Shell/SelfTests/AutoCull.h"
#include "Korvelo/Shell/SelfTests/HangWatch.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// The person tab's note: the first and last five face sizes and whether they never grow.
TEST(StartupDiagnostics, ReportsThePersonTab)
{
    struct Row
    {
        const char *name;
        QList<double> sizes;
        SortMethod sort;
        QString report;
    };
    // With fewer than ten sizes the two lists overlap: of seven, the first five are 7 to 3 and the
    // last five 5 to 1, so 5, 4 and 3 appear in both. Equal neighbours, such as 0.8 and 0.8, still
    // count as in order, and so does an empty list.
    const QList<Row> rows{
        {"shrinking-with-a-photo-without-a-face", {0.9, 0.8, 0.8, -1}, SortMethod::faceSize,
         QStringLiteral("person tab Ana: 4 photos, sort Face Size; sizes first 0.900 0.800 0.800 -1.000 \u2026 last 0.900 "
                        "0.800 0.800 -1.000; in order: true")},
        {"growing", {0.8, 0.9}, SortMethod::captureTime,
         QStringLiteral("person tab Ana: 2 photos, sort Capture Time; sizes first 0.800 0.900 \u2026 last 0.800 0.900; in "
                        "order: false")},
        {"empty", {}, SortMethod::custom,
         QStringLiteral("person tab Ana: 0 photos, sort Custom; sizes first  \u2026 last ; in order: true")},
        {"seven", {7, 6, 5, 4, 3, 2, 1}, SortMethod::faceSize,
         QStringLiteral("person tab Ana: 7 photos, sort Face Size; sizes first 7.000 6.000 5.000 4.000 3.000 \u2026 last "
                        "5.000 4.000 3.000 2.000 1.000; in order: true")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StartupDiagnostics::personTabReport(QStringLiteral("Ana"), row.sizes, row.sort), row.report);
    }
}

// A pace that can't be read starts no culling and no timed open; a hang log starts the
// watch.
TEST(StartupDiagnostics, StartsOnlyWhatTheVariablesAskFor)
{
    QTemporaryDir folder;
    MainController main;
    // One number, three numbers, a zero and a negative one: each is refused as a pace.
    for (const char *pace : {"300", "1,2,3", "0,150", "-1,150"}) {
        SCOPED_TRACE(pace);
        qputenv("KV_AUTOCULL", pace);
        qputenv("KV_AUTOCULL_OPEN", QFile::encodeName(folder.path()));
        StartupDiagnostics::start(main, {});
        EXPECT_EQ(AutoCull::shared(), nullptr);
        EXPECT_EQ(HangWatch::shared(), nullptr);
    }
    // Cleared so that the next start sees the hang log alone, and because the environment is
    // shared by the whole process.
    qunsetenv("KV_AUTOCULL");
    qunsetenv("KV_AUTOCULL_OPEN");

    const QString log = folder.filePath(QStringLiteral("hang.txt"));
    qputenv("KV_HANG_LOG", QFile::encodeName(log));
    StartupDiagnostics::start(main, {});
    qunsetenv("KV_HANG_LOG");
    ASSERT_NE(HangWatch::shared(), nullptr);
    EXPECT_EQ(HangWatch::shared()->log(), log);
    // The log is there as soon as start returns, before any hang.
    EXPECT_TRUE(QFile::exists(log));
    // The shared watch would otherwise outlast this test and its temporary folder.
    HangWatch::setShared(nullptr);
}
