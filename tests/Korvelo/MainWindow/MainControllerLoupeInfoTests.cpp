/*
 * Checks what the loupe's bar and stack panel say about the shown photo, and how LoupeTools reads
 * exposure readouts ahead of need. The sheet has stacks of 3, 3, 2 and 2 photos, so their tops are
 * photos 0, 3, 6 and 8. Showing a photo starts a read of the tops ahead; the tests either let it
 * finish or swap in a reader that blocks, to see which batches run, wait or are dropped.
 */
#include "tests/Korvelo/MainWindow/LoupeToolsFixture.h"

#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SheetChrome/StackPanel.h"
#include "KorveloCore/Photos/Exposure.h"
#include "tests/support/Wait.h"

#include <QLabel>

#include <atomic>
#include <future>
#include <mutex>

namespace {

// Readouts read on the exposure queue, held until the test lets them go.
struct HeldReads
{
    std::promise<void> release;
    // Shared, so that several workers can wait at the same gate. It is made from the promise above
    // and must stay declared after it.
    std::shared_future<void> gate = release.get_future().share();
    std::mutex lock;
    QStringList read;
    std::atomic<int> started = 0; // batches that began reading

    // The function keeps a pointer to this object, so the object has to live until the last read
    // has ended.
    std::function<QString(const QString &)> reader()
    {
        return [this](const QString &path) {
            // Counted before the wait, so that a test can tell a worker is now held at the gate.
            ++started;
            gate.wait();
            const std::scoped_lock held(lock);
            read.append(path);
            return QStringLiteral("read ") + QFileInfo(path).fileName();
        };
    }
    bool waitForStarted(int count)
    {
        // Waits for exactly this number, so it also fails if more reads have begun by then.
        return Wait::until([this, count] { return started == count; });
    }
    int count(const QString &path)
    {
        // Workers may still be adding to the list, so it is read under the same lock.
        const std::scoped_lock held(lock);
        return int(read.count(path));
    }
};

class MainControllerLoupeInfo : public LoupeToolsTest
{
protected:
    void SetUp() override
    {
        LoupeToolsTest::SetUp();
        showSheet({3, 3, 2, 2});
        // Wide enough that the bar never shortens a readout.
        loupe()->resize(1400, 900);
    }

    LoupeView *loupe() { return controller.preview()->pane(); }
    // Shows a stack member and lets the loupe's own read of the stacks ahead end.
    void showSettled(int position, int member)
    {
        controller.previewWiring().showInLoupe(position, member);
        // With these reads finished, a batch asked for later holds just the photo named in it.
        ASSERT_TRUE(Wait::until([&] { return controller.loupeTools().exposuresReading().isEmpty(); }));
    }
};

} // namespace

TEST_F(MainControllerLoupeInfo, TheBarNamesThePhotoAndItsStackAmongTheStacksAndShowsTheReadout)
{
    controller.previewWiring().showInLoupe(0, 0);
    controller.loupeTools().updateLoupeInfo();
    EXPECT_EQ(loupe()->nameField()->text(), "IMG_000.JPG    1 / 4");
    const QString readout = controller.loupeTools().exposures().value(url(0));
    EXPECT_TRUE(controller.loupeTools().exposures().contains(url(0))) << "built from the photo's facts and kept";
    EXPECT_EQ(loupe()->exposureField()->text(), readout);
    // The tops of the three stacks behind the first one. Photo 0 is missing because its readout is
    // already there.
    EXPECT_EQ(controller.loupeTools().exposuresReading(), (QSet<QString>{url(3), url(6), url(8)}))
        << "a readout found asks for none, but the stacks ahead are read all the same";

    controller.previewWiring().showInLoupe(3, 1);
    controller.loupeTools().updateLoupeInfo();
    // Member 1 of the last stack, whose top is photo 8, is photo 9. The count is of stacks, not
    // photos, hence 4 / 4.
    EXPECT_EQ(loupe()->nameField()->text(), "IMG_009.JPG    4 / 4");
}

TEST_F(MainControllerLoupeInfo, TheStackPanelGetsTheFramesAndIsSeenAllOnlyOnceEveryFrameWasViewed)
{
    for (int member : {0, 1}) {
        controller.previewWiring().showInLoupe(0, member);
        controller.loupeTools().updateLoupeInfo();
        EXPECT_FALSE(loupe()->stackPanel()->isHidden()) << "a stack of three";
    }
    // Going back over a stack's members adds up: two of the three frames have been shown so far.
    EXPECT_EQ(controller.place().seenInStack().size(), 2);
    controller.previewWiring().showInLoupe(0, 2);
    controller.loupeTools().updateLoupeInfo();
    EXPECT_EQ(controller.place().seenInStack().size(), 3);
    EXPECT_TRUE(loupe()->stackPanel()->label()->text().contains("3")) << qPrintable(loupe()->stackPanel()->label()->text());
}

TEST_F(MainControllerLoupeInfo, ReadsTheWantedPhotoAndTheTopsOfTheNextFiveStacksOnce)
{
    controller.loupeTools().readExposure = [](const QString &path) {
        const std::optional<Exposure> exposure = Exposure::read(path);
        return exposure ? exposure->text() : QString();
    };
    controller.previewWiring().showInLoupe(0, 0);
    EXPECT_EQ(controller.loupeTools().exposuresReading(), (QSet<QString>{url(3), url(6), url(8)})) << "the loupe reads ahead";
    ASSERT_TRUE(Wait::until([&] { return controller.loupeTools().exposuresReading().isEmpty(); }));
    controller.loupeTools().prefetchExposures(url(1));
    // The tops ahead are already known, so the batch shrinks to the one photo named.
    EXPECT_EQ(controller.loupeTools().exposuresReading(), QSet<QString>{url(1)}) << "what was read is not read again";
    ASSERT_TRUE(Wait::until([&] { return controller.loupeTools().exposuresReading().isEmpty(); }));
    for (int photo : {1, 3, 6, 8})
        EXPECT_EQ(controller.loupeTools().exposures().value(url(photo)), Exposure::read(url(photo))->text()) << photo;
    // Photo 2 is neither the top of a stack nor was it asked for, so nothing has read it.
    EXPECT_FALSE(controller.loupeTools().exposures().contains(url(2)));

    controller.loupeTools().prefetchExposures(url(3));
    EXPECT_TRUE(controller.loupeTools().exposuresReading().isEmpty()) << "everything named was read";

    controller.previewWiring().showInLoupe(3, 0);
    // No photo is named and no stack follows the last one, so there is nothing to put in a batch.
    controller.loupeTools().prefetchExposures(std::nullopt);
    EXPECT_TRUE(controller.loupeTools().exposuresReading().isEmpty()) << "the last stack has nothing ahead";
}

TEST_F(MainControllerLoupeInfo, ABatchSteppedPastIsCancelledAndReadAgainWhenNamed)
{
    showSettled(0, 0);
    HeldReads held;
    controller.loupeTools().readExposure = held.reader();
    controller.loupeTools().prefetchExposures(url(1)); // takes one worker
    ASSERT_TRUE(held.waitForStarted(1));
    controller.loupeTools().prefetchExposures(url(2)); // takes the other
    ASSERT_TRUE(held.waitForStarted(2));
    controller.loupeTools().prefetchExposures(url(4)); // waits
    controller.loupeTools().prefetchExposures(url(5)); // replaces the waiting batch
    // The newest batch is the one that counts as being read, even though the two held ones have
    // not ended.
    EXPECT_EQ(controller.loupeTools().exposuresReading(), QSet<QString>{url(5)});
    held.release.set_value();
    // Photos 1 and 2 were already being read when they were stepped past, so their readouts are
    // still kept.
    ASSERT_TRUE(Wait::until([&] {
        return controller.loupeTools().exposures().contains(url(1)) && controller.loupeTools().exposures().contains(url(2))
               && controller.loupeTools().exposures().contains(url(5));
    }));
    EXPECT_FALSE(controller.loupeTools().exposures().contains(url(4)));
    EXPECT_EQ(held.count(url(4)), 0);

    // A dropped batch must not leave its photo marked as read or in progress, or this request
    // would be ignored. The gate is open by now, so the read no longer blocks.
    controller.loupeTools().prefetchExposures(url(4));
    ASSERT_TRUE(Wait::until([&] { return controller.loupeTools().exposures().contains(url(4)); }));
    EXPECT_EQ(controller.loupeTools().exposures().value(url(4)), "read IMG_004.JPG");
}

TEST_F(MainControllerLoupeInfo, AReadoutArrivingForAPhotoNotShownLeavesTheBar)
{
    // Shows photo 4, the second member of the second stack. Photo 5, asked for below, is its
    // neighbour in the same stack.
    showSettled(1, 1);
    const QString shown = loupe()->exposureField()->text();
    HeldReads held;
    controller.loupeTools().readExposure = held.reader();
    controller.loupeTools().prefetchExposures(url(5));
    ASSERT_TRUE(held.waitForStarted(1));
    held.release.set_value();
    ASSERT_TRUE(Wait::until([&] { return controller.loupeTools().exposures().value(url(5)) == "read IMG_005.JPG"; }));
    // The new readout is stored under its own photo and must not overwrite the text for the one on
    // screen.
    EXPECT_EQ(loupe()->exposureField()->text(), shown);
}
