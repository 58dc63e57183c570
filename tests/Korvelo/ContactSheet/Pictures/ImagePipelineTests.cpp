/*
 * Exercises ImagePipeline, which loads thumbnails, loupe previews and full-size pictures on worker
 * threads and announces them on the main thread. Most tests swap its sources for ones that paint
 * pictures and log their calls in a Recorder, whose semaphores hold loads open at a chosen moment.
 * The fixture gathers the callbacks in lists; a test waits for them with settle(), or lets all
 * work run out with drain() before checking that nothing more came. PictureTraffic counts
 * unfinished loads and must be back at zero after each fixture test. The last three tests use the
 * default sources on real files in a temporary folder.
 */
#include "Korvelo/Common/Appearance/ImagePixmaps.h"
#include "Korvelo/Common/Appearance/ScreenColor.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/ContactSheet/Pictures/PictureTraffic.h"
#include "KorveloCore/Photos/ThumbCache.h"
#include "KorveloCore/Previews/SidecarEdits.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Threads/MainThread.h"
#include "Platform/Threads/ThreadNiceness.h"
#include "tests/Korvelo/ContactSheet/Pictures/Gibibyte.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/Insta360Trailer.h"
#include "tests/support/RenderFixtures.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestVideos.h"
#include "tests/support/VectorState.h"

#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>

namespace {

// Sources that paint a small picture per file and record what they were asked. While
// `hold` is set, previews wait for a permit, so a test can keep loads running.
struct Recorder
{
    // Guards the lists and sets, which several workers reach at once; the counters and flags are
    // atomic instead.
    std::mutex mutex;
    QList<QString> previews;           // files read, in order
    QList<std::optional<int>> displays; // orientation of each read
    QList<QString> stored;
    QList<QString> forgotten;
    QSet<QString> unreadable;
    QSet<QString> cached;
    std::atomic<int> conversions = 0;
    std::atomic<int> loupeReading = 0;    // loupe-size previews being read now
    std::atomic<int> mostLoupeReading = 0; // the most at once
    std::atomic<bool> hold = false;
    std::atomic<int> readingNiceness = 0; // the niceness of the thread that read the last preview
    // A permit released before any load asks for it is kept, so a test may release n without
    // knowing how many loads already wait.
    QSemaphore permits;
    // Full-size reads (no size asked) wait for one of these instead while it is set.
    std::atomic<bool> holdFull = false;
    QSemaphore fullPermits;
    // Released once for each read, after the read is logged, so taking n of these shows that n
    // reads have begun.
    QSemaphore started;

    // Takes the lock so that a test can poll the count while workers are still adding to the list.
    int previewCount()
    {
        std::scoped_lock guard(mutex);
        return int(previews.size());
    }
};

// The width is the long side, which is why tests can tell pictures apart by width alone. The
// height is two thirds of it in whole numbers: 1200 gives 800, and 400 gives 266.
QImage picture(int longSide)
{
    QImage image(longSide, longSide * 2 / 3, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// Replaces the preview reader and the three disk cache calls and leaves the other sources
// standard, so a test about sidecars or renders sets those itself. The lambdas share ownership of
// the recorder, so a worker that ends late still has it.
PictureSources recordingSources(const std::shared_ptr<Recorder> &recorder)
{
    PictureSources sources = PictureSources::standard();
    sources.preview = [recorder](const QString &file, std::optional<int> maxPixel, std::optional<int> display, bool) {
        {
            // The lock is held for the log only. A load that waited for a permit below with it
            // held would stop the other workers and previewCount() as well.
            std::scoped_lock guard(recorder->mutex);
            recorder->previews.append(file);
            recorder->displays.append(display);
        }
        recorder->readingNiceness = ThreadNiceness::current();
        // Decided before the start is told, so a test that lets go of `hold` once a load
        // started still finds that load waiting.
        const bool holdingFull = !maxPixel && recorder->holdFull;
        // A held full-size read waits on its own semaphore only, so permits given to the loupe
        // previews cannot be taken by it.
        const bool holding = !holdingFull && recorder->hold;
        const int reading = maxPixel ? ++recorder->loupeReading : 0;
        // Raises the maximum without a lock. A failed exchange loads the stored maximum into
        // `most`; after a successful one `most` is still the old value, so one more pass is needed
        // to end the loop. With 3 reading and a maximum of 2, the first pass stores 3, the next
        // fails and loads 3, and 3 > 3 is false.
        for (int most = recorder->mostLoupeReading; reading > most;)
            recorder->mostLoupeReading.compare_exchange_weak(most, reading);
        recorder->started.release();
        if (holding)
            recorder->permits.acquire();
        if (holdingFull)
            recorder->fullPermits.acquire();
        if (maxPixel)
            --recorder->loupeReading;
        // An unreadable file is logged like any other and then gives a null image, which is how a
        // reader reports failure. A full-size read, with no size asked, gives 1200 pixels.
        std::scoped_lock guard(recorder->mutex);
        return recorder->unreadable.contains(file) ? QImage() : picture(maxPixel.value_or(1200));
    };
    // A null image means a cache miss; a hit is painted in the size the pipeline asked for.
    sources.cachedThumb = [recorder](const QString &file, const std::optional<QDateTime> &, int pixels,
                                     std::optional<int>) {
        std::scoped_lock guard(recorder->mutex);
        return recorder->cached.contains(file) ? picture(pixels) : QImage();
    };
    sources.storeThumb = [recorder](const QImage &, const QString &file, const std::optional<QDateTime> &, int,
                                    std::optional<int>) {
        std::scoped_lock guard(recorder->mutex);
        recorder->stored.append(file);
        return true;
    };
    sources.forgetThumbs = [recorder](const QString &file) {
        std::scoped_lock guard(recorder->mutex);
        recorder->forgotten.append(file);
    };
    return sources;
}

// Four processors, 16 GiB of memory, loupe pictures with a long side of 1920 and an sRGB screen.
// This gives two thumbnail loads at once, four loupe loads and a limit of 500 thumbnails; many
// tests below count on these numbers, so changing them here changes what those tests must expect.
ImagePipeline::Machine smallMachine()
{
    return {4, 16 * gib, 1920, QColorSpace(QColorSpace::SRgb)};
}

class ImagePipelineTest : public ::testing::Test
{
protected:
    void SetUp() override { makePipeline(recordingSources(recorder)); }

    void TearDown() override
    {
        // The holds are cleared before the permits are handed out: loads that start now do not
        // wait, and the spare permits wake those already waiting. No worker is then left blocked
        // in the recorder while the pipeline is destroyed.
        recorder->hold = false;
        recorder->permits.release(1000);
        recorder->holdFull = false;
        recorder->fullPermits.release(1000);
        pipeline.reset();
        // Checked after the pipeline is gone, so loads it dropped on the way out must have been
        // counted out as well.
        EXPECT_EQ(PictureTraffic::count(), 0);
    }

    // A test that needs other sources calls this again before it requests anything, and the new
    // pipeline replaces the one from SetUp(). The callbacks write to members of the fixture, so
    // the pipeline must go first, as TearDown() sees to.
    void makePipeline(PictureSources sources)
    {
        pipeline = std::make_unique<ImagePipeline>(smallMachine(), std::move(sources));
        pipeline->setOnThumbReady([this](const QString &file) { thumbReady.append(file); });
        pipeline->setOnLoupeReady([this](const QString &file) { loupeReady.append(file); });
        pipeline->setOnSidecarEdited([this](const QString &file) { sidecarEdited.append(file); });
    }

    // Lets the queued main-thread tasks run until `done` holds.
    static bool settle(const std::function<bool()> &done) { return QTest::qWaitFor(done, 20000); }
    // A barrier through the pipeline's own queues: until no worker has work left and the main
    // thread has run what the finished ones posted (which may queue more work).
    void drain()
    {
        do {
            ASSERT_TRUE(settle([&] { return pipeline->isIdle(); }));
            // The flag is shared because a failed wait returns from here while the posted task may
            // still be queued; a plain local would be gone by the time that task ran.
            const auto delivered = std::make_shared<bool>(false);
            MainThread::post([delivered] { *delivered = true; });
            ASSERT_TRUE(settle([&] { return *delivered; }));
        } while (!pipeline->isIdle());
    }

    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::unique_ptr<ImagePipeline> pipeline;
    QList<QString> thumbReady;
    QList<QString> loupeReady;
    QList<QString> sidecarEdited;
};

} // namespace

// A thumbnail the worker read becomes the picture the grid keeps and draws, in the screen's
// colours and a pixmap's layout, as the colour step and the pixmap preparation make it; a
// picture no one else holds (a decoder's) becomes it in place unless its colours change.
TEST(ImagePipelinePictures, ThumbnailsTakeTheScreensColoursAndThePixmapLayout)
{
    QImage halfClear = ImageFiles::filled(QColor(200, 100, 50), QImage::Format_ARGB32_Premultiplied, {});
    // One pixel that is not opaque is enough for the picture to keep its alpha format, while the
    // fully opaque row with an alpha channel must become RGB32.
    halfClear.setPixelColor(1, 1, QColor(10, 20, 30, 128));
    const struct Row
    {
        const char *name;
        QImage picture;
        QImage::Format format;
        bool inPlace;
    } rows[] = {
        {"a decoder's opaque picture", ImageFiles::filled(QColor(200, 100, 50), QImage::Format_RGB32, {}),
         QImage::Format_RGB32, true},
        {"opaque with an alpha channel",
         ImageFiles::filled(QColor(200, 100, 50), QImage::Format_ARGB32_Premultiplied, {}), QImage::Format_RGB32, true},
        {"partly transparent", halfClear, QImage::Format_ARGB32_Premultiplied, true},
        {"in another colour space",
         ImageFiles::filled(QColor(200, 100, 50), QImage::Format_RGB32, QColorSpace(QColorSpace::AdobeRgb)),
         QImage::Format_RGB32, false},
    };
    const QColorSpace screen(QColorSpace::SRgb);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The expected pixels come from running the two steps one after the other on the row's own
        // picture, which the pipeline never touches.
        const QImage expected = ImagePixmaps::prepared(ScreenColor::ready(row.picture, screen));
        // QImage shares its pixels between copies and detaches on write. A deep copy that is then
        // moved in has no other holder, which is the condition for working in place.
        QImage picture = row.picture.copy();
        const uchar *pixels = picture.constBits();
        const ImagePipeline::ThumbPictures made = ImagePipeline::thumbPictures(std::move(picture), screen, QSize(4, 4));
        EXPECT_EQ(made.image.format(), row.format);
        EXPECT_EQ(made.image.colorSpace(), screen);
        // The same address before and after means that no second buffer was made. Only the Adobe
        // RGB row, whose colours must be converted, may get a new one.
        EXPECT_EQ(made.image.constBits() == pixels, row.inPlace);
        for (const QPoint at : {QPoint(0, 0), QPoint(1, 1), QPoint(3, 2)})
            EXPECT_EQ(made.image.pixel(at), expected.pixel(at)) << at.x() << "," << at.y();
        // The picture's shape is kept inside the 4 by 4 box, so the copy is 4 by 2 and is not
        // stretched to fill it.
        EXPECT_EQ(made.fitted, expected.scaled(QSize(4, 2), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
}

// Qt's pixel code is SSE, which pays for every instruction while the upper halves of the
// vector registers are in use, as a worker's string look-ups before it (Qt's hash) leave
// them. The pixel steps of a thumbnail, and of every picture the sheet and the loupe
// show, start with them unused.
TEST(ImagePipelinePictures, PixelStepsStartWithTheVectorRegistersUpperHalvesUnused)
{
    // This asks whether there is an answer at all, not what it is: an empty result skips the test,
    // while the check at the end wants a definite false.
    if (!VectorState::upperHalvesInUse())
        GTEST_SKIP() << "this processor does not report its vector registers' use";
    const QImage picture = ImageFiles::filled(QColor(200, 100, 50), QImage::Format_RGB32, {}).scaled(QSize(64, 48));
    const QColorSpace screen(QColorSpace::SRgb);
    const struct Row
    {
        const char *name;
        std::function<void(QImage)> step;
    } rows[] = {
        {"a thumbnail's pictures",
         [&](QImage image) { ImagePipeline::thumbPictures(std::move(image), screen, QSize(16, 16)); }},
        {"the screen's colours", [&](QImage image) { ScreenColor::ready(std::move(image), screen); }},
        {"the screen's colours from another space",
         [&](QImage image) {
             // Setting the colour space only relabels the picture and leaves its pixels alone, so
             // the call after it has a real conversion to do.
             image.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
             ScreenColor::ready(std::move(image), screen);
         }},
        {"a pixmap's layout", [](QImage image) { ImagePixmaps::prepared(std::move(image)); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QImage image = picture.copy();
        // Done last, after the copy, so that only the step itself runs between here and the check.
        VectorState::dirtyUpperHalves();
        row.step(std::move(image));
        EXPECT_EQ(VectorState::upperHalvesInUse(), false);
    }
}

TEST(ImagePipelinePolicy, QueueWidthsAndMemoryBudgetFollowTheMachine)
{
    struct Row
    {
        const char *name;
        int processors;
        qint64 memory;
        int thumbWidth, loupeWidth, limit;
    };
    // The rows fit a third of the processors, at least 2, for thumbnails, and half of them, at
    // least 4, for the loupe: ten give 3 and 5, four give 2 and 4. The limit fits 25 thumbnails
    // per GiB, kept between 500 and 1500: 24 GiB gives 600, and 64 GiB would give 1600 and stops
    // at 1500. One byte under 20 GiB checks the lower edge.
    const Row rows[] = {
        {"small-laptop", 4, 8 * gib, 2, 4, 500},
        {"ten-cores-16-gib", 10, 16 * gib, 3, 5, 500},
        {"eight-cores-24-gib", 8, 24 * gib, 2, 4, 600},
        {"twelve-cores-48-gib", 12, 48 * gib, 4, 6, 1200},
        {"workstation", 24, 64 * gib, 8, 12, 1500},
        {"just-under-20-gib", 6, 20 * gib - 1, 2, 4, 500},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ImagePipeline::thumbQueueWidth(row.processors), row.thumbWidth);
        EXPECT_EQ(ImagePipeline::loupeQueueWidth(row.processors), row.loupeWidth);
        EXPECT_EQ(ImagePipeline::thumbLimitFor(row.memory), row.limit);
    }
}

TEST_F(ImagePipelineTest, ThumbnailIsReadOnceStoredOnDiskAndAnnounced)
{
    pipeline->setFileDates({{"/p/a.jpg", QDateTime::fromSecsSinceEpoch(1000)}});
    pipeline->requestThumb("/p/a.jpg");
    // This request comes while the first is still pending, and the one after the wait comes when
    // the thumbnail is in memory; neither may start a second read.
    pipeline->requestThumb("/p/a.jpg");
    ASSERT_TRUE(settle([&] { return !thumbReady.isEmpty(); }));
    pipeline->requestThumb("/p/a.jpg");
    // Lets any unwanted second load finish, so that it would show up in the lists checked below.
    drain();
    EXPECT_EQ(thumbReady, QList<QString>{"/p/a.jpg"});
    EXPECT_EQ(recorder->previews, QList<QString>{"/p/a.jpg"});
    EXPECT_EQ(recorder->stored, QList<QString>{"/p/a.jpg"});
    const QImage thumb = pipeline->thumbImage("/p/a.jpg");
    EXPECT_EQ(std::max(thumb.width(), thumb.height()), 400);
    EXPECT_EQ(thumb.format(), QImage::Format_RGB32) << "opaque, as a pixmap keeps it";
    EXPECT_EQ(PictureTraffic::count(), 0);
}

// A clip's poster takes a key frame's decoding, half a second, and several are made at
// once: on a busy machine the sheet's frames must win the processor over them.
TEST_F(ImagePipelineTest, ThumbnailsAreReadBelowTheInterfacesPriority)
{
    pipeline->requestThumb("/p/a.jpg");
    ASSERT_TRUE(settle([&] { return !thumbReady.isEmpty(); }));
    // A larger niceness means a lower priority. The right-hand side is read here, on the main
    // thread, which is the one the workers must give way to.
    EXPECT_GT(recorder->readingNiceness.load(), ThreadNiceness::current());
}

TEST_F(ImagePipelineTest, DiskCacheHitSkipsThePreview)
{
    recorder->cached.insert("/p/a.jpg");
    pipeline->requestThumb("/p/a.jpg");
    ASSERT_TRUE(settle([&] { return !thumbReady.isEmpty(); }));
    EXPECT_TRUE(recorder->previews.isEmpty());
    // A thumbnail that came from the disk cache is not written back to it.
    EXPECT_TRUE(recorder->stored.isEmpty());
}

TEST_F(ImagePipelineTest, UnreadableFileMakesNoCallbackAndIsTriedAgain)
{
    recorder->unreadable.insert("/p/bad.jpg");
    pipeline->requestThumb("/p/bad.jpg");
    // A failed load makes no callback to wait for, so the end of the pending state is the only
    // sign that it is over.
    ASSERT_TRUE(settle([&] { return !pipeline->isThumbPending("/p/bad.jpg"); }));
    drain();
    EXPECT_TRUE(thumbReady.isEmpty());
    // The failure is not remembered: with the pending mark cleared, a new request reads the file a
    // second time.
    pipeline->requestThumb("/p/bad.jpg");
    ASSERT_TRUE(settle([&] { return recorder->previewCount() == 2; }));
}

TEST_F(ImagePipelineTest, MemoryCacheTrimsToItsLimitAfterTheSlackAndSparesRecentUse)
{
    ASSERT_EQ(pipeline->thumbLimit(), 500);
    auto name = [](int i) { return QStringLiteral("/p/%1.jpg").arg(i); };
    // With a limit of 500 the cache still holds all 700, as trimming waits until the slack is used
    // up. The next thumbnail, number 701, sets it off, and it goes down to the limit itself: 201
    // pictures are dropped at once.
    for (int i = 0; i < 700; ++i)
        pipeline->requestThumb(name(i));
    ASSERT_TRUE(settle([&] { return thumbReady.size() == 700; }));
    EXPECT_EQ(pipeline->thumbCount(), 700);
    // Two workers load side by side, so the order of arrival is taken from the callbacks and not
    // from the order of the requests.
    const QString oldest = thumbReady.first();
    EXPECT_FALSE(pipeline->thumbImage(oldest).isNull()); // a use protects it from the trim
    pipeline->requestThumb(name(700));
    ASSERT_TRUE(settle([&] { return thumbReady.size() == 701; }));
    EXPECT_EQ(pipeline->thumbCount(), 500);
    EXPECT_FALSE(pipeline->thumbImage(oldest).isNull());
    // The second to arrive has not been used since, so it is now the oldest and falls to the trim,
    // while the first was saved by its use.
    EXPECT_TRUE(pipeline->thumbImage(thumbReady.at(1)).isNull());
    EXPECT_FALSE(pipeline->thumbImage(name(700)).isNull());
}

TEST_F(ImagePipelineTest, ThumbnailComesWithACopyFittedToTheGridsBox)
{
    // A picture with detail, so that a copy scaled any other way would differ.
    PictureSources sources = recordingSources(recorder);
    sources.preview = [](const QString &, std::optional<int> maxPixel, std::optional<int>, bool) {
        QImage image = picture(maxPixel.value_or(1200));
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
        return image;
    };
    makePipeline(std::move(sources));
    struct Row
    {
        const char *name;
        QSize box;
        QSize fitted; // 0 by 0: no copy
    };
    // The thumbnail is 400 wide and two thirds as high. A box of 300 by 150 is limited by its
    // height, which gives 225 by 150; one of 200 by 400 by its width, which gives 200 by 133. A
    // box the thumbnail already fills needs no smaller copy.
    const Row rows[] = {
        {"wide-box", QSize(300, 150), QSize(225, 150)},
        {"tall-box", QSize(200, 400), QSize(200, 133)},
        {"box-as-large-as-the-thumbnail", QSize(400, 400), QSize(0, 0)},
        {"no-box", QSize(), QSize(0, 0)},
    };
    int loaded = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The box must be set before the request, since the copy is made along with the load. Each
        // row also uses a new file name, because a thumbnail already in memory would not be loaded
        // again.
        pipeline->setThumbFit(row.box);
        const QString file = QStringLiteral("/p/%1.jpg").arg(row.name);
        pipeline->requestThumb(file);
        ASSERT_TRUE(settle([&] { return thumbReady.size() == loaded + 1; }));
        ++loaded;
        const QImage fitted = pipeline->fittedThumbImage(file);
        EXPECT_EQ(fitted.size(), row.fitted);
        if (row.fitted.isEmpty())
            continue;
        // Exactly the copy the grid would make of the thumbnail itself.
        const QImage thumb = pipeline->thumbImage(file);
        EXPECT_EQ(fitted, thumb.scaled(row.fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // Another box drops the copies made for the old one.
        pipeline->setThumbFit(row.box / 2);
        EXPECT_TRUE(pipeline->fittedThumbImage(file).isNull());
        EXPECT_FALSE(pipeline->thumbImage(file).isNull());
    }
}

TEST_F(ImagePipelineTest, ALoadQueuedBeforeTheBoxChangedKeepsNoCopy)
{
    recorder->hold = true;
    pipeline->setThumbFit(QSize(200, 200));
    pipeline->requestThumb("/p/a.jpg");
    // Waits until the load is running, so it surely began with the box of 200 before the box
    // changes to 100.
    ASSERT_TRUE(recorder->started.tryAcquire(1, 20000));
    pipeline->setThumbFit(QSize(100, 100));
    recorder->permits.release(1);
    ASSERT_TRUE(settle([&] { return thumbReady.size() == 1; }));
    EXPECT_FALSE(pipeline->thumbImage("/p/a.jpg").isNull());
    // The thumbnail itself does not depend on the box and is kept; a copy fitted to the old box
    // would have the wrong size for the grid and is not.
    EXPECT_TRUE(pipeline->fittedThumbImage("/p/a.jpg").isNull());
}

TEST_F(ImagePipelineTest, CancellingSparesRunningLoadsAndCountsEveryLoadOut)
{
    recorder->hold = true;
    for (const char *file : {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg"})
        pipeline->requestThumb(file);
    ASSERT_TRUE(recorder->started.tryAcquire(2, 20000)); // the queue is two wide
    // Traffic counts waiting loads as well as running ones: two run and two wait. Cancelling takes
    // out the two that wait, which leaves 2.
    EXPECT_EQ(PictureTraffic::count(), 4);
    pipeline->cancelThumbs({});
    EXPECT_EQ(PictureTraffic::count(), 2);
    recorder->permits.release(2);
    ASSERT_TRUE(settle([&] { return thumbReady.size() == 2; }));
    drain();
    // Compared as sets, since the two workers may finish in either order.
    EXPECT_EQ(QSet<QString>(thumbReady.cbegin(), thumbReady.cend()), (QSet<QString>{"/p/a.jpg", "/p/b.jpg"}));
    EXPECT_EQ(recorder->previewCount(), 2);
    EXPECT_EQ(PictureTraffic::count(), 0);
}

TEST_F(ImagePipelineTest, ResetDropsEverythingAndTheTrafficEnds)
{
    recorder->hold = true;
    for (int i = 0; i < 6; ++i)
        pipeline->requestThumb(QStringLiteral("/p/%1.jpg").arg(i));
    pipeline->keepLoupe({"/p/0.jpg"});
    // Thumbnails and loupe previews have separate queues, so two thumbnail reads and one loupe
    // read are running here, and four thumbnails wait.
    ASSERT_TRUE(recorder->started.tryAcquire(3, 20000));
    pipeline->reset();
    recorder->permits.release(3);
    // Reset loads may announce nothing, so the test waits for the traffic to end and not for a
    // callback.
    ASSERT_TRUE(settle([] { return PictureTraffic::count() == 0; }));
    drain();
    EXPECT_TRUE(pipeline->loupeImage("/p/0.jpg").isNull());
    EXPECT_TRUE(loupeReady.isEmpty());
    // Only the three reads that were already running took place; the four waiting ones were
    // dropped unread.
    EXPECT_EQ(recorder->previewCount(), 3);
}

TEST_F(ImagePipelineTest, LoadRunningWhenForgottenStillDeliversAndALaterLoadReplacesIt)
{
    recorder->hold = true;
    pipeline->requestThumb("/p/a.jpg");
    ASSERT_TRUE(recorder->started.tryAcquire(1, 20000));
    // Forgetting clears the disk entry and the pending mark but does not stop the running read.
    // The next request therefore starts a second load, and both deliver, which is why two permits
    // and two announcements are expected.
    pipeline->forget("/p/a.jpg");
    EXPECT_EQ(recorder->forgotten, QList<QString>{"/p/a.jpg"});
    pipeline->requestThumb("/p/a.jpg");
    recorder->permits.release(2);
    ASSERT_TRUE(settle([&] { return thumbReady.size() == 2; }));
    EXPECT_FALSE(pipeline->isThumbPending("/p/a.jpg"));
    EXPECT_FALSE(pipeline->thumbImage("/p/a.jpg").isNull());
}

TEST_F(ImagePipelineTest, OrientationOverrideReachesTheReaderAndCanBeRemoved)
{
    pipeline->setOrientation("/p/a.jpg", 6);
    pipeline->requestThumb("/p/a.jpg");
    ASSERT_TRUE(settle([&] { return thumbReady.size() == 1; }));
    // Changing the orientation, here by removing the override, drops the thumbnail from memory, as
    // it was turned the old way. The next request must therefore read the file again, this time
    // without an orientation.
    pipeline->setOrientation("/p/a.jpg", std::nullopt);
    EXPECT_TRUE(pipeline->thumbImage("/p/a.jpg").isNull());
    pipeline->requestThumb("/p/a.jpg");
    ASSERT_TRUE(settle([&] { return thumbReady.size() == 2; }));
    EXPECT_EQ(recorder->displays, (QList<std::optional<int>>{6, std::nullopt}));
    EXPECT_TRUE(recorder->forgotten.isEmpty()); // disk entries are keyed by orientation
}

TEST_F(ImagePipelineTest, PairedJPEGIsReadInsteadOfTheRawAndNeverCountsAsEdited)
{
    PictureSources sources = recordingSources(recorder);
    // The sources report edits and a finished conversion for every file, yet the read goes to the
    // paired JPEG and not to /edited/a.dng.
    sources.sidecarEdits = [](const QString &) { return true; };
    sources.sidecarCached = [](const QString &) { return std::optional<QString>("/edited/a.dng"); };
    makePipeline(sources);
    pipeline->setPairJPEG({{"/p/a.cr2", "/p/a.jpg"}});
    pipeline->requestThumb("/p/a.cr2");
    ASSERT_TRUE(settle([&] { return thumbReady.size() == 1; }));
    EXPECT_EQ(recorder->previews, QList<QString>{"/p/a.jpg"});
    pipeline->setShowEdits(false);
    EXPECT_TRUE(sidecarEdited.isEmpty());
}

TEST_F(ImagePipelineTest, EditedRawConvertsOnceThenDropsItsPictures)
{
    // Keeps the converter busy until both the thumbnail and the loupe preview have loaded. Both
    // loads then meet a conversion in progress, so a count of one shows that the second did not
    // start another.
    QSemaphore convertGate;
    PictureSources sources = recordingSources(recorder);
    sources.sidecarEdits = [](const QString &file) { return file.endsWith(".cr2"); };
    sources.sidecarConvert = [recorder = recorder, &convertGate](const QString &) {
        ++recorder->conversions;
        convertGate.acquire();
        return std::optional<QString>("/edited/a.dng");
    };
    makePipeline(sources);
    pipeline->setShowEdits(true);
    pipeline->requestThumb("/p/a.cr2");
    // The thumbnail arrives while the conversion is still held, so a picture of the file as it
    // stands is shown without waiting for the converter.
    ASSERT_TRUE(settle([&] { return thumbReady.size() == 1; }));
    pipeline->keepLoupe({"/p/a.cr2"});
    ASSERT_TRUE(settle([&] { return loupeReady.size() == 1; }));
    EXPECT_EQ(recorder->conversions, 1);
    convertGate.release();
    ASSERT_TRUE(settle([&] { return sidecarEdited.size() == 1; }));
    drain();
    EXPECT_EQ(sidecarEdited, QList<QString>{"/p/a.cr2"});
    // Once the conversion is done, the earlier pictures are out of date. They are dropped from
    // memory and from the disk cache, and the callback tells the owner to ask for them again.
    EXPECT_TRUE(pipeline->thumbImage("/p/a.cr2").isNull());
    EXPECT_TRUE(pipeline->loupeImage("/p/a.cr2").isNull());
    EXPECT_TRUE(recorder->forgotten.contains("/p/a.cr2"));
}

TEST_F(ImagePipelineTest, LoupeKeepsOnlyTheNamedFilesAndDropsLateResults)
{
    recorder->hold = true;
    pipeline->keepLoupe({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg"});
    EXPECT_EQ(PictureTraffic::count(), 4);
    ASSERT_TRUE(recorder->started.tryAcquire(4, 20000)); // four wide: all running
    // Two of the four running loads are no longer wanted. Their reads are not broken off, so all
    // four are counted further down, but the results are thrown away and not announced.
    pipeline->keepLoupe({"/p/c.jpg", "/p/b.jpg"});
    EXPECT_FALSE(pipeline->isLoupePending("/p/a.jpg"));
    EXPECT_TRUE(pipeline->isLoupePending("/p/c.jpg"));
    recorder->permits.release(4);
    ASSERT_TRUE(settle([&] { return loupeReady.size() == 2; }));
    drain();
    EXPECT_EQ(QSet<QString>(loupeReady.cbegin(), loupeReady.cend()), (QSet<QString>{"/p/b.jpg", "/p/c.jpg"}));
    EXPECT_TRUE(pipeline->loupeImage("/p/a.jpg").isNull());
    EXPECT_EQ(recorder->previewCount(), 4);
    const QImage loupe = pipeline->loupeImage("/p/c.jpg");
    EXPECT_EQ(std::max(loupe.width(), loupe.height()), 1920);
    ASSERT_TRUE(settle([] { return PictureTraffic::count() == 0; }));
}

namespace {

// A RAW whose embedded preview is too small: the full-size path shows the preview, then
// the render.
PictureSources renderingSources(const std::shared_ptr<Recorder> &recorder, bool renderWorks,
                                std::shared_ptr<std::atomic<int>> renders)
{
    PictureSources sources = recordingSources(recorder);
    sources.worthRendering = [](const QString &file, const QImage &) { return file.endsWith(".nef"); };
    // The render is 2400 wide and the preview 1200, so the width tells which of the two a callback
    // got. A null image stands for a failed render.
    sources.renderCameraLook = [renderWorks, renders](const QString &, const QImage &, std::optional<int>,
                                                      const QColorSpace &) {
        ++*renders;
        return renderWorks ? picture(2400) : QImage();
    };
    return sources;
}

} // namespace

TEST_F(ImagePipelineTest, FullSizeOfARawGivesThePreviewThenTheRender)
{
    auto renders = std::make_shared<std::atomic<int>>(0);
    makePipeline(renderingSources(recorder, true, renders));
    QList<int> widths;
    pipeline->loadFull("/p/a.nef", [&](const QImage &image) { widths.append(image.width()); });
    EXPECT_TRUE(widths.isEmpty()); // never before returning
    ASSERT_TRUE(settle([&] { return widths.size() == 2; }));
    // The one callback is called twice: with the preview as soon as it is read, then with the
    // render that replaces it.
    EXPECT_EQ(widths, (QList<int>{1200, 2400}));
    EXPECT_TRUE(pipeline->fullIsFinal("/p/a.nef"));

    QList<int> again;
    pipeline->loadFull("/p/a.nef", [&](const QImage &image) { again.append(image.width()); });
    ASSERT_TRUE(settle([&] { return again.size() == 1; }));
    drain();
    // The finished render is kept, so a repeated load gives it at once, with no preview before it
    // and no second render.
    EXPECT_EQ(again, QList<int>{2400});
    EXPECT_EQ(*renders, 1);
}

TEST_F(ImagePipelineTest, FailedRenderKeepsThePreviewAsFinal)
{
    auto renders = std::make_shared<std::atomic<int>>(0);
    makePipeline(renderingSources(recorder, false, renders));
    int calls = 0;
    pipeline->loadFull("/p/a.nef", [&](const QImage &) { ++calls; });
    // The preview arrives before the render has failed, so waiting for the callback would end too
    // early; the final mark comes only after the attempt.
    ASSERT_TRUE(settle([&] { return pipeline->fullIsFinal("/p/a.nef"); }));
    drain();
    // A failed render brings no second call, as the caller already has the preview.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(*renders, 1);
}

TEST_F(ImagePipelineTest, PairedJPEGIsFinalWithoutRender)
{
    auto renders = std::make_shared<std::atomic<int>>(0);
    makePipeline(renderingSources(recorder, true, renders));
    pipeline->setPairJPEG({{"/p/a.nef", "/p/a.jpg"}});
    int calls = 0;
    pipeline->loadFull("/p/a.nef", [&](const QImage &) { ++calls; });
    ASSERT_TRUE(settle([&] { return pipeline->fullIsFinal("/p/a.nef"); }));
    drain();
    EXPECT_EQ(calls, 1);
    // No render is made although the requested name ends in .nef: the paired JPEG is taken as the
    // full picture.
    EXPECT_EQ(*renders, 0);
    EXPECT_EQ(recorder->previews, QList<QString>{"/p/a.jpg"});
}

// The user waits for a full-size picture: it starts while every loupe preview loaded in
// advance is still being read, not after them.
TEST_F(ImagePipelineTest, FullSizeLoadStartsWhileTheLoupeQueueIsBusy)
{
    recorder->hold = true;
    pipeline->keepLoupe({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg"});
    ASSERT_TRUE(recorder->started.tryAcquire(4, 20000)); // four wide: all running
    QImage full;
    pipeline->loadFull("/p/e.jpg", [&](const QImage &image) { full = image; });
    // The four loupe reads have used their starts and still wait, so a fifth start can only be the
    // full-size read.
    ASSERT_TRUE(recorder->started.tryAcquire(1, 20000));
    // Five permits, since `holdFull` is not set here and the full-size read waits on the same
    // semaphore as the previews.
    recorder->permits.release(5);
    ASSERT_TRUE(settle([&] { return !full.isNull() && loupeReady.size() == 4; }));
    EXPECT_EQ(full.width(), 1200);
}

// While a full-size picture loads, the loupe previews load one at a time, so those of the
// neighbours leave the processor to the picture the user waits for; once it has come, as
// many at once as before.
TEST_F(ImagePipelineTest, LoupePreviewsLoadOneAtATimeWhileAFullSizePictureLoads)
{
    recorder->holdFull = true;
    QImage full;
    pipeline->loadFull("/p/f.jpg", [&](const QImage &image) { full = image; });
    // The full-size read must be waiting on its own semaphore before `hold` is set and the
    // previews are asked for, or they could start before the pipeline is busy with it.
    ASSERT_TRUE(recorder->started.tryAcquire(1, 20000));
    recorder->hold = true;
    pipeline->keepLoupe({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg"});
    ASSERT_TRUE(recorder->started.tryAcquire(1, 20000));
    recorder->permits.release(4);
    ASSERT_TRUE(settle([&] { return loupeReady.size() == 4; }));
    // The highest number seen over all four reads, so it also covers the three that started after
    // the first permit was given.
    EXPECT_EQ(recorder->mostLoupeReading, 1);
    EXPECT_EQ(loupeReady.first(), "/p/a.jpg"); // the current photo's first

    recorder->fullPermits.release(1);
    ASSERT_TRUE(settle([&] { return !full.isNull(); }));
    drain();
    pipeline->keepLoupe({"/p/e.jpg", "/p/g.jpg", "/p/h.jpg", "/p/i.jpg"});
    ASSERT_TRUE(recorder->started.tryAcquire(4, 20000)); // four wide again: all running
    recorder->permits.release(4);
    ASSERT_TRUE(settle([&] { return loupeReady.size() == 8; }));
}

TEST_F(ImagePipelineTest, OnlyTheTwoLatestFilesKeepFullSizeState)
{
    for (const char *file : {"/p/a.jpg", "/p/b.jpg"})
        pipeline->loadFull(file, [](const QImage &) {});
    ASSERT_TRUE(settle([&] { return pipeline->fullIsFinal("/p/a.jpg") && pipeline->fullIsFinal("/p/b.jpg"); }));
    // The third file pushes out the oldest, a.jpg, at the call itself: the checks below do not
    // wait for c.jpg to load.
    pipeline->loadFull("/p/c.jpg", [](const QImage &) {});
    EXPECT_FALSE(pipeline->fullIsFinal("/p/a.jpg"));
    EXPECT_TRUE(pipeline->fullIsFinal("/p/b.jpg"));
    pipeline->dropFull();
    EXPECT_FALSE(pipeline->fullIsFinal("/p/b.jpg"));
}

TEST_F(ImagePipelineTest, SwitchingEditDisplayDropsWhatShowedTheOtherWay)
{
    PictureSources sources = recordingSources(recorder);
    // The three files stand for the three cases: a.dng carries its own edits, b.cr2 has them in a
    // sidecar with the conversion already made, and c.jpg has none.
    sources.hasDevelopEdits = [](const QString &file) { return file.endsWith(".dng"); };
    sources.sidecarEdits = [](const QString &file) { return file.endsWith(".cr2"); };
    sources.sidecarCached = [](const QString &) { return std::optional<QString>("/edited/b.dng"); };
    makePipeline(sources);
    pipeline->setShowEdits(true);
    pipeline->requestThumb("/p/b.cr2");
    pipeline->keepLoupe({"/p/a.dng", "/p/c.jpg"});
    ASSERT_TRUE(settle([&] { return thumbReady.size() == 1 && loupeReady.size() == 2; }));

    // Setting the value it already has changes nothing, so no picture is dropped and nothing is
    // announced.
    pipeline->setShowEdits(true);
    EXPECT_TRUE(sidecarEdited.isEmpty());
    EXPECT_FALSE(pipeline->loupeImage("/p/a.dng").isNull());

    // Now the edited pictures are wrong: the DNG's preview goes, and the RAW loses its thumbnail
    // and is announced. The JPEG looks the same either way and stays.
    pipeline->setShowEdits(false);
    EXPECT_TRUE(pipeline->loupeImage("/p/a.dng").isNull());
    EXPECT_FALSE(pipeline->loupeImage("/p/c.jpg").isNull());
    EXPECT_EQ(sidecarEdited, QList<QString>{"/p/b.cr2"});
    EXPECT_TRUE(pipeline->thumbImage("/p/b.cr2").isNull());
}

TEST(ImagePipelineFiles, RealJpegIsTurnedAndKeptInTheDiskCache)
{
    // Set before a pipeline is made, as the checks below expect each thumbnail to be in the disk
    // cache.
    Defaults::standard().setValue(QStringLiteral("thumbCachePolicy"), QStringLiteral("all"));
    QTemporaryDir dir;
    Fixtures::JpegFields fields;
    fields.size = QSize(600, 400);
    fields.previewSize = QSize();
    const QString file = Fixtures::writeJpeg(dir.path(), QStringLiteral("DSC_0001.jpg"), fields);
    // Each call makes a new pipeline with nothing in memory, so the second thumbnail cannot be the
    // first one handed out again.
    const auto firstLoad = [&file](std::optional<int> orientation) {
        ImagePipeline pipeline(smallMachine());
        if (orientation)
            pipeline.setOrientation(file, *orientation);
        bool ready = false;
        pipeline.setOnThumbReady([&ready](const QString &) { ready = true; });
        pipeline.requestThumb(file);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ready; }, 20000));
        return pipeline.thumbImage(file);
    };
    const QImage upright = firstLoad(std::nullopt);
    // The long side of 600 becomes 400, and 400 * 400 / 600 is 266.7, rounded to 267. Orientation
    // 6 is a quarter turn, so the sides swap further down.
    EXPECT_EQ(upright.size(), QSize(400, 267));
    EXPECT_TRUE(ThumbCache::has(file, std::nullopt, 400, std::nullopt));
    const QImage turned = firstLoad(6);
    EXPECT_EQ(turned.size(), QSize(267, 400));
    // The turned thumbnail has an entry of its own under its orientation, beside the upright one.
    EXPECT_TRUE(ThumbCache::has(file, std::nullopt, 400, 6));
}

// A CR3 beside a sidecar with develop settings, with the setting on and a converter that
// hands back a green DNG: the cell and the loupe show the converted picture.
TEST(ImagePipelineFiles, AnEditedRawShowsTheDngTheConverterMade)
{
    QTemporaryDir dir;
    const QString raw = ImageFiles::copySample(QStringLiteral("CanonRaw.cr3"), dir.path(), QStringLiteral("A.CR3"));
    TestFiles::put(dir.filePath(QStringLiteral("A.xmp")),
                   "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                   "<rdf:Description xmlns:crs=\"http://ns.adobe.com/camera-raw-settings/1.0/\" crs:Exposure2012=\"+0.35\"/>"
                   "</rdf:RDF></x:xmpmeta>");
    QImage green(600, 400, QImage::Format_RGB32);
    green.fill(QColor(40, 200, 60));
    const QString made = RenderFixtures::writeDng(dir.path(), QStringLiteral("made.dng"), green, {}, green.scaled(300, 200));
    const QString converter = dir.filePath(QStringLiteral("converter.sh"));
    // Stands in for a real converter: it takes its seventh argument as the output folder and
    // copies the ready-made green DNG there under the name of the RAW, A.dng.
    TestFiles::put(converter, "#!/bin/sh\ncp '" + made.toUtf8() + "' \"$7/A.dng\"\n");
    // The file is written without the right to run, so it is added here; otherwise the converter
    // could not be started.
    QFile::setPermissions(converter, QFile::permissions(converter) | QFile::ExeOwner);
    SidecarEdits::setConverter(converter);
    Defaults::standard().setValue(SidecarEdits::enabledKey, true);

    ImagePipeline pipeline(smallMachine());
    pipeline.setShowEdits(true);
    bool converted = false, thumb = false, loupe = false;
    pipeline.setOnSidecarEdited([&](const QString &) { converted = true; });
    pipeline.setOnThumbReady([&](const QString &) { thumb = true; });
    pipeline.setOnLoupeReady([&](const QString &) { loupe = true; });
    pipeline.requestThumb(raw);
    ASSERT_TRUE(QTest::qWaitFor([&] { return converted; }, 20000));
    // The first request may already have brought a thumbnail of the unconverted RAW. The flag is
    // cleared so that the wait below ends only with a thumbnail asked for after the conversion.
    thumb = false;
    pipeline.requestThumb(raw);
    pipeline.keepLoupe({raw});
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumb && loupe; }, 20000));
    for (const QImage &picture : {pipeline.thumbImage(raw), pipeline.loupeImage(raw)}) {
        ASSERT_FALSE(picture.isNull());
        const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        // The limits are loose, because the green of 40, 200, 60 passes through a DNG and scaling
        // on its way here and need not come back exactly.
        EXPECT_GT(middle.green(), 150);
        EXPECT_LT(middle.red(), 100);
    }
    // The converter and the setting belong to the whole process, so they are put back for the
    // tests that run after this one.
    SidecarEdits::setConverter(std::nullopt);
    Defaults::standard().remove(SidecarEdits::enabledKey);
}

// A folder of clips as a camera card holds them: each cell shows the clip's poster frame,
// upright, from the right moment, and a 360-degree recording a flat view ahead.
TEST(ImagePipelineFiles, VideosShowTheirPosterFrames)
{
    QTemporaryDir dir;
    const QString stored = dir.filePath("stored.mp4");
    // The left half is red and the right half blue, so a turn of the frame shows in where the
    // colours end up.
    TestVideos::tracks(stored, {"color=c=red:s=1920x1080:r=1:d=2,drawbox=x=960:y=0:w=960:h=1080:color=blue:t=fill"});
    const QString portrait = dir.filePath("portrait.mov");
    // Copies the stream without encoding it again and adds only the rotation mark. The frames stay
    // landscape, so an upright poster proves that the mark was read.
    TestVideos::ffmpeg({"-i", stored, "-c", "copy", "-metadata:s:v:0", "rotate=90", portrait});
    QFile::remove(stored);
    const QString brief = dir.filePath("brief.mp4");
    TestVideos::colourSeconds(brief, {"red", "lime"}, 0.5);
    // Starts with the same colours as the brief clip. The third colour makes it longer, and that
    // alone moves its poster from red to lime.
    const QString longer = dir.filePath("longer.mp4");
    TestVideos::colourSeconds(longer, {"red", "lime", "blue"}, 0.5);
    const QString flat = dir.filePath("flat.lrv");
    TestVideos::plain(flat + ".mp4", "yellow", QSize(64, 32), 2);
    // The clip is first made under an .mp4 name, from which ffmpeg picks the container, and its
    // bytes are then written with the trailer under the name the pipeline sees.
    Insta360Trailer::write(flat, {{1, Insta360Trailer::textField(54, "1_3840_1920")}}, TestFiles::contents(flat + ".mp4"));
    QFile::remove(flat + ".mp4");
    // The front lens's circle red, the back lens's blue.
    const QString insv = dir.filePath("VID_20240512_101500_00_007.insv");
    TestVideos::tracks(insv + ".mp4", {"color=c=red:s=512x256:r=1:d=2,drawbox=x=256:y=0:w=256:h=256:color=blue:t=fill"});
    Insta360Trailer::write(insv, {{1, Insta360Trailer::textField(54, Insta360Trailer::sideBySideCalibration(512))}}, TestFiles::contents(insv + ".mp4"));
    QFile::remove(insv + ".mp4");

    ImagePipeline pipeline(smallMachine());
    QStringList ready;
    pipeline.setOnThumbReady([&](const QString &path) { ready.append(path); });
    const QStringList clips = {portrait, brief, longer, flat, insv};
    for (const QString &clip : clips)
        pipeline.requestThumb(clip);
    // Allows a minute, as real videos are decoded here; on a timeout the message lists the clips
    // that did arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.size() == clips.size(); }, 60000)) << ready.join(',').toStdString();

    // Takes the place as fractions of the width and height, so the checks hold for posters of any
    // size.
    const auto colourAt = [&](const QString &clip, double x, double y) {
        const QImage picture = pipeline.thumbImage(clip);
        return picture.pixelColor(int(x * picture.width()), int(y * picture.height()));
    };
    const QImage upright = pipeline.thumbImage(portrait);
    EXPECT_LT(upright.width(), upright.height());
    EXPECT_GT(colourAt(portrait, 0.5, 0.1).blue(), 200); // the stored right half is the top
    EXPECT_GT(colourAt(portrait, 0.5, 0.9).red(), 200);
    EXPECT_GT(colourAt(brief, 0.5, 0.5).red(), 200);     // from the start
    EXPECT_GT(colourAt(longer, 0.5, 0.5).green(), 200);  // from one second in
    EXPECT_LT(colourAt(longer, 0.5, 0.5).red(), 60);
    // A clip smaller than a thumbnail is not enlarged, and this one keeps its 2 to 1 shape as it
    // is already flat.
    EXPECT_EQ(pipeline.thumbImage(flat).size(), QSize(64, 32));
    const QImage view = pipeline.thumbImage(insv);
    // The stored frame is 512 by 256, twice as wide as high; a height of two thirds of the width
    // shows that a new view was drawn from it.
    EXPECT_EQ(view.height(), 2 * view.width() / 3); // a view 120 degrees across, not two circles
    // The middle of the view is red, the front lens's colour, so the view looks ahead and not
    // back.
    EXPECT_GT(colourAt(insv, 0.5, 0.5).red(), 200);
    EXPECT_LT(colourAt(insv, 0.5, 0.5).blue(), 60);
}
