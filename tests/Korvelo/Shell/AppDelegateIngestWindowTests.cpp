/*
 * Drives AppDelegate's ingest window through showIngest and through the navigator's task callback,
 * checking which window answers. Both tests swap process-wide state, the volume switch and the
 * mount list, before building a delegate. They put it back only after the inner block has
 * destroyed that delegate, so it never sees the real mounts.
 */
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/BackupActivity/BackupLogView.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/IngestWindow.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/FakeMount.h"

#include <QDir>
#include <QMainWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The one ingest window: made on the first road in and kept, taking each road's sources;
// a quick road puts it in classic mode.
TEST(AppDelegateIngestWindow, EveryRoadReachesTheOneWindow)
{
    IngestModel::ignoreVolumes = true;
    Volumes::shared().setFakeMounts({fakeMount("/", "ext4")});
    QTemporaryDir root;
    for (const char *folder : {"first", "second"})
        QDir().mkpath(root.filePath(folder));
    {
        AppDelegate delegate({"/usr/bin/korvelo"});
        EXPECT_EQ(delegate.ingestWindow(), nullptr);

        // The two flags of this request are swapped in the second one below. Classic mode, set
        // here, must survive that later request.
        delegate.showIngest({{root.filePath("first")}, std::nullopt, true, false});
        IngestWindow *window = delegate.ingestWindow();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->model().classic());

        delegate.showIngest({{root.filePath("second")}, std::nullopt, false, true});
        EXPECT_EQ(delegate.ingestWindow(), window);
        // Sources add up across requests: "first" from the earlier call and "second" from this one
        // make 2.
        EXPECT_EQ(window->model().sources().size(), 2);
        EXPECT_TRUE(window->model().classic());
    }
    Volumes::shared().useRealMounts();
    IngestModel::ignoreVolumes = false;
}

// A task row opened in the navigator: the ingest window while its run is the task, the
// backup log otherwise.
TEST(AppDelegateIngestWindow, ATaskRowOpensTheRunningIngestElseTheBackupLog)
{
    IngestModel::ignoreVolumes = true;
    Volumes::shared().setFakeMounts({fakeMount("/", "ext4")});
    {
        AppDelegate delegate({"/usr/bin/korvelo"});
        delegate.didFinishLaunching();
        Sidebar *navigator = delegate.main().views().navigator;
        // The launch step above must have set this callback, as the next line calls it directly.
        ASSERT_TRUE(navigator->onOpenTask);
        navigator->onOpenTask();
        // No ingest window has been asked for yet, so the task row falls back to the log, found
        // here by its type among the main window's descendants.
        BackupLogView *log = delegate.main().window()->findChild<BackupLogView *>();
        ASSERT_TRUE(log);
        log->window()->close();

        delegate.showIngest({});
        IngestWindow *window = delegate.ingestWindow();
        // Hidden first, so that being visible afterwards can only come from the task row.
        window->hide();
        // No ingest really runs: the model is told that one does, which is enough to turn the task
        // row towards the ingest window. The state is set back before the delegate goes.
        window->model().setRunState(true, false);
        navigator->onOpenTask();
        EXPECT_TRUE(window->isVisible());
        window->model().setRunState(false, true);
    }
    Volumes::shared().useRealMounts();
    IngestModel::ignoreVolumes = false;
}
