#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/IngestWindow.h"
#include "Platform/Volumes.h"
#include "tests/support/FakeMount.h"

#include <QDir>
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

        delegate.showIngest({{root.filePath("first")}, std::nullopt, true, false});
        IngestWindow *window = delegate.ingestWindow();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->model().classic());

        delegate.showIngest({{root.filePath("second")}, std::nullopt, false, true});
        EXPECT_EQ(delegate.ingestWindow(), window);
        EXPECT_EQ(window->model().sources().size(), 2);
        EXPECT_TRUE(window->model().classic());
    }
    Volumes::shared().useRealMounts();
    IngestModel::ignoreVolumes = false;
}
