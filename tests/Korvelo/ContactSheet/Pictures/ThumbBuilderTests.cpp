/*
 * Drives a ThumbBuilder against a cache in memory, from picking the missing files through building
 * in the background to the task rows that report it. The builder works through the functions of
 * cacheSources(), which share one FakeCache with the test, so a test can fill the cache, block
 * reads and count them. build() starts a job under a key, and finished() runs the event loop until
 * that job has ended, after which its final counts are read. The texts of estimate() and row() are
 * checked apart from this, on jobs made by hand.
 */
#include "Korvelo/ContactSheet/Pictures/ThumbBuilder.h"

#include "Korvelo/ContactSheet/Pictures/PictureTraffic.h"
#include "Platform/Desktop/Notifications.h"

#include <QLocale>
#include <QSemaphore>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

// A cache in memory over files named by the test: "bad" in a name makes it unreadable.
struct FakeCache
{
    std::mutex mutex;
    QSet<QString> held;
    std::atomic<int> previews = 0;
    std::atomic<bool> hold = false;
    // A read made while hold is set uses up one permit, so release(4) lets exactly four of them
    // return.
    QSemaphore permits;
    // Not atomic, unlike the counters above, so a test sets them before it calls build().
    qint64 bytes = 0;
    // This is 10 GiB; the cast comes first because 10 << 30 does not fit in a 32-bit int.
    qint64 limit = qint64(10) << 30;
};

// Replaces members of the standard sources with fakes. The lambdas that use the cache hold their
// own shared_ptr, so it lives as long as any copy of the sources.
PictureSources cacheSources(const std::shared_ptr<FakeCache> &cache)
{
    PictureSources sources = PictureSources::standard();
    sources.hasCachedThumb = [cache](const QString &file, const std::optional<QDateTime> &, int, std::optional<int>) {
        std::scoped_lock guard(cache->mutex);
        return cache->held.contains(file);
    };
    sources.storeThumb = [cache](const QImage &, const QString &file, const std::optional<QDateTime> &, int,
                                 std::optional<int>) {
        std::scoped_lock guard(cache->mutex);
        cache->held.insert(file);
        return true;
    };
    sources.preview = [cache](const QString &file, std::optional<int>, std::optional<int>, bool) {
        // Counted before the block, so a test can wait until a given number of reads have begun
        // while they are still held here.
        ++cache->previews;
        if (cache->hold)
            cache->permits.acquire();
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::gray);
        return file.contains("bad") ? QImage() : image;
    };
    sources.cacheApplies = [](const QString &file) { return !file.startsWith("/local/"); };
    sources.cacheBytes = [cache] { return cache->bytes; };
    sources.cacheLimitBytes = [cache] { return cache->limit; };
    return sources;
}

// The items all get the same time, so an order seen in a result cannot come from it.
QList<ThumbItem> items(const QStringList &files)
{
    QList<ThumbItem> result;
    for (const QString &file : files)
        result.append({file, std::nullopt, QDateTime::fromSecsSinceEpoch(1000)});
    return result;
}

class ThumbBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        builder = std::make_unique<ThumbBuilder>(cacheSources(cache));
        Notifications::center().observe(ThumbBuilder::changed, &context, [this](const Notification &) { ++changes; });
    }

    void TearDown() override
    {
        // hold is cleared before the release: later reads pass straight through and the permits
        // free those already blocked, so no read is stuck when the builder is destroyed.
        cache->hold = false;
        cache->permits.release(1000);
        builder.reset();
        QLocale::setDefault(QLocale::c());
    }

    // Needs the job to exist as well as to have ended, so an unknown key fails after 20 seconds
    // instead of counting as finished. qWaitFor keeps handling events meanwhile.
    bool finished(const QString &key)
    {
        return QTest::qWaitFor([&] { return builder->job(key) && !builder->isRunning(key); }, 20000);
    }

    std::shared_ptr<FakeCache> cache = std::make_shared<FakeCache>();
    std::unique_ptr<ThumbBuilder> builder;
    QObject context;
    int changes = 0;
};

ThumbBuilder::Job job(int total, int done, int failed, bool finished)
{
    ThumbBuilder::Job job;
    job.key = "nav|/Volumes/Share/Wedding";
    job.title = "Wedding";
    job.total = total;
    job.done = done;
    job.failed = failed;
    job.started = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    if (finished)
        job.finished = job.started.addSecs(600);
    return job;
}

} // namespace

// The rows fit 4.9 photos a second: 293 take 59.8 s and stay under a minute, 300 take 61.2 s and
// round up to 2 minutes. 26,000 take 88.4 minutes, shown as 89, while 26,460 take exactly 90 and
// switch to hours.
TEST(ThumbBuilderTexts, EstimatesRoundUpToMinutesAndToHalfHours)
{
    const struct
    {
        int count;
        const char *text;
    } rows[] = {
        {0, "under a minute"},        {293, "under a minute"},
        {300, "about 2 minutes"},     {26460, "about 1.5 hours"},   {35280, "about 2 hours"},
        {26000, "about 89 minutes"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(ThumbBuilder::estimate(row.count), row.text) << row.count;
}

TEST(ThumbBuilderTexts, RowsOfRunningAndFinishedJobs)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const ThumbBuilder::Job running = job(1000, 10, 0, false);
    // 10 photos in 3 s would give 5 minutes for the 990 left; the 4 expected comes from the fixed
    // rate, 990 / 4.9 = 202 s. So few photos are not yet taken as a measure.
    const TaskRow row = ThumbBuilder::row(running, running.started.addSecs(3));
    EXPECT_EQ(row.title, "Building thumbnails · Wedding");
    EXPECT_EQ(row.detail, "10 of 1,000 photos · about 4 min");
    EXPECT_DOUBLE_EQ(row.fraction, 0.01);
    EXPECT_TRUE(row.showsBar);
    EXPECT_FALSE(row.key);
    EXPECT_EQ(row.state, TaskRow::State::Working);

    // Here the job's own speed counts: 1,000 left at 21 per 10 s take 476 s, so 8 minutes, where
    // the fixed rate would give 4.
    const ThumbBuilder::Job measured = job(1021, 21, 0, false);
    EXPECT_EQ(ThumbBuilder::row(measured, measured.started.addSecs(10)).detail, "21 of 1,021 photos · about 8 min");
    const ThumbBuilder::Job long_ = job(44100 + 5, 5, 0, false); // 9,000 s left: 2.5 h
    EXPECT_TRUE(ThumbBuilder::row(long_, long_.started).detail->endsWith(" · about 3 h"));
    const ThumbBuilder::Job nearlyDone = job(50, 20, 0, false);
    EXPECT_TRUE(ThumbBuilder::row(nearlyDone, nearlyDone.started).detail->endsWith(" · under a minute"));

    // done includes the failures, so 1,200 less 3 gives 1,197 photos. The start is 22:13:20 in
    // UTC, and 600 s later the clock shows 22:23.
    const ThumbBuilder::Job built = job(1200, 1200, 3, true);
    const TaskRow done = ThumbBuilder::row(built, built.started);
    EXPECT_EQ(done.title, "✓ Thumbnails built · Wedding");
    EXPECT_EQ(done.detail, "1,197 photos · 3 couldn't be read · 22:23");
    EXPECT_EQ(done.key, "thumbs|nav|/Volumes/Share/Wedding");
    EXPECT_EQ(done.state, TaskRow::State::Problem);
    EXPECT_FALSE(done.showsBar);

    ThumbBuilder::Job stopped = job(1200, 40, 0, true);
    stopped.stopped = true;
    const TaskRow stoppedRow = ThumbBuilder::row(stopped, stopped.started);
    EXPECT_EQ(stoppedRow.title, "Thumbnails: stopped · Wedding");
    EXPECT_EQ(stoppedRow.detail, "Stopped · 40 of 1,200 photos · 22:23");
    EXPECT_EQ(stoppedRow.state, TaskRow::State::Done);

    ThumbBuilder::Job full = job(1200, 0, 0, true);
    full.full = true;
    EXPECT_EQ(ThumbBuilder::row(full, full.started).detail,
              "Stopped: the thumbnail cache is full (Settings › Caching) · 22:23");
    EXPECT_EQ(ThumbBuilder::row(full, full.started).state, TaskRow::State::Problem);
    QLocale::setDefault(QLocale::c());
}

// b is already held and /local/ is not covered by the cache; c before a shows that the rest is not
// sorted.
TEST_F(ThumbBuilderTest, MissingKeepsCoveredUncachedItemsInOrder)
{
    cache->held.insert("/net/b.jpg");
    const QList<ThumbItem> missing = ThumbBuilder::missing(items({"/net/c.jpg", "/net/b.jpg", "/local/x.jpg", "/net/a.jpg"}),
                                                           400, cacheSources(cache));
    ASSERT_EQ(missing.size(), 2);
    EXPECT_EQ(missing.at(0).file, "/net/c.jpg");
    EXPECT_EQ(missing.at(1).file, "/net/a.jpg");
}

TEST_F(ThumbBuilderTest, EmptyListStartsNothing)
{
    builder->build({}, "k", "Empty");
    EXPECT_FALSE(builder->job("k"));
    EXPECT_EQ(changes, 0);
}

TEST_F(ThumbBuilderTest, BuildsCountsCachedAsDoneAndUnreadableAsFailed)
{
    cache->held.insert("/net/cached.jpg");
    builder->build(items({"/net/a.jpg", "/net/cached.jpg", "/net/bad.jpg", "/net/b.jpg"}), "sheet", "Sheet");
    EXPECT_TRUE(builder->isRunning("sheet"));
    EXPECT_TRUE(builder->anyRunning());
    ASSERT_TRUE(finished("sheet"));
    const ThumbBuilder::Job job = *builder->job("sheet");
    // The cached file and the unreadable one both count as done, so done reaches total; failed is
    // a part of done, not an addition to it.
    EXPECT_EQ(job.total, 4);
    EXPECT_EQ(job.done, 4);
    EXPECT_EQ(job.failed, 1);
    EXPECT_FALSE(job.stopped);
    EXPECT_FALSE(job.full);
    EXPECT_TRUE(cache->held.contains("/net/a.jpg") && cache->held.contains("/net/b.jpg"));
    EXPECT_GE(changes, 2);
    EXPECT_FALSE(builder->anyRunning());
}

TEST_F(ThumbBuilderTest, FullCacheBuildsNothing)
{
    cache->limit = qint64(1) << 30;
    // Leaves 36,863 bytes, one less than the 36,864 reckoned for a thumbnail, so not even the
    // first file is read.
    cache->bytes = cache->limit - 36'863;
    builder->build(items({"/net/a.jpg", "/net/b.jpg"}), "sheet", "Sheet");
    ASSERT_TRUE(finished("sheet"));
    const ThumbBuilder::Job job = *builder->job("sheet");
    EXPECT_TRUE(job.full);
    EXPECT_FALSE(job.stopped);
    EXPECT_EQ(job.done, 0);
    EXPECT_EQ(cache->previews, 0);
    EXPECT_EQ(ThumbBuilder::row(job, QDateTime::currentDateTime()).state, TaskRow::State::Problem);
}

TEST_F(ThumbBuilderTest, StoppingLetsStartedFilesFinishAndIgnoresASecondBuild)
{
    cache->hold = true;
    QStringList files;
    for (int i = 0; i < 12; ++i)
        files.append(QStringLiteral("/net/%1.jpg").arg(i));
    builder->build(items(files), "sheet", "Sheet");
    // Four reads are now blocked and eight files have not begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache->previews == 4; }, 20000));
    builder->build(items({"/net/other.jpg"}), "sheet", "Other");
    EXPECT_EQ(builder->job("sheet")->total, 12);
    builder->dismiss("thumbs|sheet"); // running: left alone
    // Stop before handing out permits, or the freed readers could go on to the next files. hold
    // stays set, so a fifth read would show in previews.
    builder->stopAll();
    cache->permits.release(4);
    ASSERT_TRUE(finished("sheet"));
    const ThumbBuilder::Job job = *builder->job("sheet");
    EXPECT_TRUE(job.stopped);
    EXPECT_FALSE(job.dismissed);
    EXPECT_EQ(job.done, 4);
    EXPECT_EQ(cache->previews, 4);

    // Building the finished key again starts a fresh job.
    cache->hold = false;
    builder->build(items({"/net/x.jpg"}), "sheet", "Again");
    // The counts start over instead of carrying on from the stopped job's 4 of 12.
    EXPECT_EQ(builder->job("sheet")->done, 0);
    EXPECT_EQ(builder->job("sheet")->total, 1);
    ASSERT_TRUE(finished("sheet"));
}

TEST_F(ThumbBuilderTest, WorkWaitsWhileThePipelineHasPicturesInFlight)
{
    // Entered before build(), so the gate is already shut when the reader reaches it and previews
    // must stay at 0 until leave().
    PictureTraffic::enter();
    builder->build(items({"/net/a.jpg"}), "sheet", "Sheet");
    ASSERT_TRUE(QTest::qWaitFor([] { return PictureTraffic::waiting() == 1; }, 20000)) << "the builder's reader is held";
    EXPECT_EQ(cache->previews, 0);
    PictureTraffic::leave();
    ASSERT_TRUE(finished("sheet"));
    EXPECT_EQ(cache->previews, 1);
}

TEST_F(ThumbBuilderTest, RowsShowTheTwoNewestWithinTheHourAndHonourDismissal)
{
    for (const char *key : {"one", "two", "three"}) {
        builder->build(items({QStringLiteral("/net/%1.jpg").arg(key)}), key, key);
        ASSERT_TRUE(finished(key));
        QTest::qWait(5); // distinct finish times
    }
    const QDateTime now = QDateTime::currentDateTime();
    QList<TaskRow> rows = builder->rows(now);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).key, "thumbs|three");
    EXPECT_EQ(rows.at(1).key, "thumbs|two");

    const int before = changes;
    // Neither key names a job here, one for its prefix and one for its name, so nothing changes
    // and no notification is sent.
    builder->dismiss("people|three");
    builder->dismiss("thumbs|missing");
    EXPECT_EQ(changes, before);
    builder->dismiss("thumbs|three");
    EXPECT_EQ(changes, before + 1);
    rows = builder->rows(now);
    // Still two rows: the oldest job moves up into the place that the dismissed one left.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).key, "thumbs|two");
    // The jobs ended before now was taken, so an hour after it they are all too old to show.
    EXPECT_TRUE(builder->rows(now.addSecs(3600)).isEmpty());
}
