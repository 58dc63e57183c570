/*
 * Runs a table of cases through openCopiedFolders and checks where the copied folder's tab ends
 * up. Each case builds its own delegate, may open a culling tab and set the time of the last key,
 * and then makes the call. The two folders on disk are shared by the cases, while tabs and key
 * time start afresh with each delegate.
 */
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/CullKeys.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/ImageFiles.h"

#include <QDateTime>
#include <QDir>
#include <QMainWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The folders a finished ingest copied open behind the ingest window while the
// photographer is culling a sheet, and in front otherwise.
TEST(AppDelegateIngest, CopiedFoldersWaitBehindWhileAKeyWasUsedLately)
{
    Defaults::standard().setValue("cullModeDefault", "single");
    QTemporaryDir root;
    for (const char *folder : {"culling", "copied"}) {
        QDir().mkpath(root.filePath(folder));
        ImageFiles::writeJpeg(root.filePath(QString(folder) + "/IMG_0001.JPG"), QSize(8, 8));
    }
    // The cases place the limit between 30 and 90 seconds without pinning it down. The last one
    // shows that a recent key alone holds nothing back: a sheet must be open too.
    const struct
    {
        const char *name;
        bool sheetOpen;
        std::optional<qint64> lastKeySecondsAgo;
        bool inFront;
    } cases[] = {
        {"a key 30 s ago", true, 30, false},
        {"no key for 90 s", true, 90, true},
        {"no key ever", true, std::nullopt, true},
        {"no sheet open", false, 30, true},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        AppDelegate delegate({"/usr/bin/korvelo"});
        MainController &main = delegate.main();
        if (row.sheetOpen)
            main.sheetTabs().open({root.filePath("culling")}, false, false, false, false);
        if (row.lastKeySecondsAgo)
            main.cullKeys().lastKeyActivity = QDateTime::currentDateTimeUtc().addSecs(-*row.lastKeySecondsAgo);
        // Counted after the culling tab may have opened, so one more tab is expected from either
        // start, 0 or 1.
        const int tabsBefore = int(main.sheetTabs().tabs().size());

        delegate.openCopiedFolders({root.filePath("copied")}, false);

        EXPECT_EQ(main.sheetTabs().tabs().size(), tabsBefore + 1);
        ASSERT_TRUE(main.library());
        // Compared with the flag, so it checks both ways: a folder kept behind must leave the
        // culling sheet as the current library.
        EXPECT_EQ(main.library()->folders() == QStringList{root.filePath("copied")}, row.inFront);
        EXPECT_EQ(main.window()->isVisible(), row.inFront);
    }
    Defaults::standard().remove("cullModeDefault");
}
