/*
 * Tests how a Library groups similar photos into stacks: it takes fingerprints from a cache or
 * computes them on several threads, then hands them to a grouping function. The fixture swaps in a
 * cache in memory, a grouping into neighbouring pairs and, where a test sets one, a running ingest
 * to follow. Tests start a run with startStacking() and wait for its callbacks, or block the cache
 * to hold the workers inside a print while they browse or close the sheet. The fakes are called
 * from worker threads, so their counters are atomic and their lists locked.
 */
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"

#include "Korvelo/ContactSheet/Library/LibraryStacks.h"
#include "tests/support/Wait.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

// A fingerprint cache in memory: an entry is the photo's file name.
class FakeCache : public Fingerprints::FolderCache
{
public:
    std::optional<Fingerprints::Entry> entry(const QString &photo) override
    {
        const std::scoped_lock lock(m_lock);
        if (!m_entries.contains(photo))
            return std::nullopt;
        return Fingerprints::Entry(m_entries.value(photo));
    }
    std::optional<Fingerprints::Entry> compute(const QString &photo) override
    {
        {
            // Held only for this block. Waiting below with the lock taken would keep the other
            // workers from getting in, and start() from answering.
            const std::scoped_lock lock(m_lock);
            m_starts.append(QDateTime::currentMSecsSinceEpoch());
        }
        // Counted after the start time is stored, so once `computed` reads n, at least n start
        // times are in the list.
        ++computed;
        // Keeps the worker inside this print until the test lets go, polling every 2 ms.
        while (blocked)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return Fingerprints::Entry(photo.section('/', -1));
    }
    void set(const Fingerprints::Entry &entry, const QString &photo) override
    {
        const std::scoped_lock lock(m_lock);
        // The entry must hold a QString, as those made by this class and by the tests do; with
        // another type the cast throws.
        m_entries.insert(photo, std::any_cast<QString>(entry));
    }
    void save() override { ++saves; }

    // When the computation numbered `n` (from 0, in the order they started) started.
    qint64 start(int n)
    {
        const std::scoped_lock lock(m_lock);
        // A number that hasn't started yet gives 0, not an access past the end.
        return m_starts.value(n);
    }

    std::atomic<int> computed = 0;
    std::atomic<int> saves = 0;
    std::atomic<bool> blocked = false;

private:
    // Guards the two containers below; the public counters are atomic and need no lock.
    std::mutex m_lock;
    QHash<QString, QString> m_entries;
    QList<qint64> m_starts;
};

// Stands for an ingest under way. It keeps the callback it is given instead of calling it, so a
// test decides when the ingest ends.
class FakePreparation : public Fingerprints::Preparation
{
public:
    int done() const override { return prepared; }
    void finish(std::function<void()> then) override { finished = std::move(then); }
    std::atomic<int> prepared = 0;
    std::function<void()> finished;
};

// Stacks of two neighbouring photos whose prints were both found.
QList<QList<int>> pairs(const QList<std::optional<Fingerprints::Entry>> &entries)
{
    QList<QList<int>> stacks;
    for (int i = 0; i < int(entries.size()); i += 2) {
        // The bound is checked before the second entry is read, so an odd last photo stands alone:
        // three prints give {0, 1} and {2}.
        if (i + 1 < int(entries.size()) && entries[i] && entries[i + 1])
            stacks.append(QList<int>{i, i + 1});
        else
            stacks.append(QList<int>{i});
    }
    return stacks;
}

class LibraryStacking : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        LibraryServices services = fakes();
        // The lambda holds `this` and not the shared pointer, so the services add nothing to the
        // cache's use count, which the last test relies on.
        services.fingerprintCache = [this](const QString &folder) {
            cacheFolders.append(folder);
            return cache;
        };
        services.stacks = pairs;
        // Looked up at each call, so a test can set or drop `preparation` after the services are
        // in place.
        services.runningPreparation = [this](const QString &) { return preparation; };
        // Put in place before a test opens its library.
        LibraryServices::setCurrent(services);
    }

    void photos(int count)
    {
        // Numbers are padded to three digits, IMG_000.JPG and so on, so sorting by name follows
        // the count.
        for (int i = 0; i < count; ++i)
            touch(QStringLiteral("IMG_%1.JPG").arg(i, 3, 10, QLatin1Char('0')));
    }

    // Stacks the sheet and waits until they are in.
    void stack(Library &library)
    {
        bool ready = false;
        // Set before the start, so that a quick run can't finish unnoticed.
        library.onStacksReady = [&] { ready = true; };
        library.startStacking();
        ASSERT_TRUE(Wait::until([&] { return ready; }));
        // The callback refers to the local `ready` and must not outlive this method.
        library.onStacksReady = nullptr;
    }

    std::shared_ptr<FakeCache> cache = std::make_shared<FakeCache>();
    std::shared_ptr<FakePreparation> preparation;
    QStringList cacheFolders;
};

} // namespace

TEST(LibraryStackThreads, FollowTheProcessorsBetweenTwoAndEight)
{
    // Half the processors, rounded down and kept within 2 to 8: 15 gives 7, 3 would give 1 and is
    // raised to 2, 24 would give 12 and is cut to 8.
    const QList<std::pair<int, int>> cases = {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {10, 5}, {15, 7}, {16, 8}, {24, 8}};
    for (const auto &[processors, threads] : cases)
        EXPECT_EQ(LibraryStacks::threads(processors), threads) << processors;
}

TEST(LibraryStackCacheFolder, ProjectThenFolderThenCombinedName)
{
    LibraryServices services = LibraryServices::standIns();
    // The prefix ends in a slash, so "/work/Weddings" doesn't count as part of the project
    // "/work/Wedding".
    services.projectFolder = [](const QString &path) {
        return path.startsWith("/work/Wedding/") ? std::optional<QString>("/work/Wedding") : std::nullopt;
    };
    EXPECT_EQ(LibraryStacks::cacheFolder({"/work/Wedding/RAWS", "/work/Wedding/JPEGS"}, "k", services), "/work/Wedding");
    EXPECT_EQ(LibraryStacks::cacheFolder({"/shoots/a"}, "/shoots/a", services), "/shoots/a");
    // With no common project the key names the cache. This key begins with a slash itself, hence
    // the double slash in the result.
    EXPECT_EQ(LibraryStacks::cacheFolder({"/shoots/a", "/shoots/b"}, "/shoots/a\n/shoots/b", services),
              "/Korvelo combined sheets//shoots/a\n/shoots/b");
    EXPECT_EQ(LibraryStacks::cacheFolder({"/work/Wedding/RAWS", "/work/Weddings"}, "k", services),
              "/Korvelo combined sheets/k") << "a folder outside the project";
}

TEST_F(LibraryStacking, ComputesMissingPrintsOnceAndASecondSheetNone)
{
    photos(60);
    const auto library = open();
    QList<int> progress;
    library->onStackProgress = [&] { progress.append(library->stackProgress()); };
    // stack() below calls startStacking() again. Had that begun a second run, `computed` could
    // pass 60 and the cache folder be asked for twice.
    library->startStacking(); // a second start during the run starts nothing
    stack(*library);
    EXPECT_EQ(cache->computed, 60);
    EXPECT_EQ(cache->saves, 1);
    // Reports come from the computing threads and may cross on their way.
    Wait::until([&] { return progress.size() >= 2; }, std::chrono::seconds(2));
    std::sort(progress.begin(), progress.end());
    // Sixty prints give reports at 25 and 50 and none for the last ten.
    EXPECT_EQ(progress, (QList<int>{25, 50})) << "every 25 prints";
    EXPECT_EQ(cacheFolders, QStringList{folder()});
    EXPECT_TRUE(library->stacksReady());
    EXPECT_EQ(library->entries().size(), 60);

    // A second Library on the same folder gets the same cache object, now filled with all 60
    // prints.
    const auto again = open();
    QList<int> noProgress;
    again->onStackProgress = [&] { noProgress.append(again->stackProgress()); };
    stack(*again);
    EXPECT_EQ(cache->computed, 60) << "all prints came from the cache";
    EXPECT_EQ(cache->saves, 1) << "nothing new to save";
    EXPECT_TRUE(noProgress.isEmpty());
    EXPECT_EQ(again->stacks(), library->stacks());
}

TEST_F(LibraryStacking, StacksShowUnlessANarrowingFilterIsOn)
{
    // The first photo gets one star and the others three, so a three-star filter hides just the
    // top of the first stack. Times one second apart fix the positions as 0 to 3.
    for (int i = 0; i < 4; ++i)
        raw(QStringLiteral("IMG_%1").arg(i), {i == 0 ? 1 : 3, 0, false}, QStringLiteral("2024-06-15T10:00:0%1").arg(i));
    const auto library = open();
    library->setStacked(true);
    stack(*library);
    EXPECT_EQ(library->members(), (QList<QList<int>>{{0, 1}, {2, 3}}));

    SheetFilter threeStars;
    threeStars.stars = {3};
    library->setFilter(threeStars);
    EXPECT_EQ(library->members(), (QList<QList<int>>{{1}, {2}, {3}})) << "single photos while filtering";
    library->setStackWhileFiltering(true);
    // The stack {0, 1} shrinks to {1} because photo 0 fails the filter, while {2, 3} stays whole.
    EXPECT_EQ(library->members(), (QList<QList<int>>{{1}, {2, 3}})) << "the top photo failed: the next shows";

    threeStars.stars = {4};
    library->setFilter(threeStars);
    EXPECT_TRUE(library->members().isEmpty()) << "stacks whose photos all fail vanish";
    library->setFilter(SheetFilter());
    EXPECT_FALSE(library->stackWhileFiltering()) << "a filter that hides nothing ends it";
    EXPECT_EQ(library->members(), (QList<QList<int>>{{0, 1}, {2, 3}}));
}

TEST_F(LibraryStacking, FollowsAnIngestPreparingTheSameFolder)
{
    photos(4);
    // Set before startStacking(), so the library finds the ingest running and follows it instead
    // of computing prints.
    preparation = std::make_shared<FakePreparation>();
    const auto library = open();
    QList<int> progress;
    library->onStackProgress = [&] { progress.append(library->stackProgress()); };
    library->startStacking();
    preparation->prepared = 3;
    ASSERT_TRUE(Wait::until([&] { return progress.contains(3); }, std::chrono::seconds(3))) << "the ingest's progress";
    // The library must have left its callback by now; calling an empty function below would throw.
    ASSERT_TRUE(preparation->finished);
    EXPECT_EQ(cache->computed, 0);

    // The ingest saved the prints and finishes.
    for (const Photo &photo : library->photos())
        cache->set(Fingerprints::Entry(photo.name()), photo.url());
    // The callback is moved out first, since the preparation that stores it is dropped on the next
    // line. After that the service reports no running ingest, as it would when the callback really
    // comes.
    auto finished = std::exchange(preparation->finished, nullptr);
    preparation.reset();
    bool ready = false;
    library->onStacksReady = [&] { ready = true; };
    finished();
    ASSERT_TRUE(Wait::until([&] { return ready; }));
    // The prints put into the cache above were enough; the library computed none itself.
    EXPECT_EQ(cache->computed, 0);
    EXPECT_EQ(library->stacks(), (QList<QList<int>>{{0, 1}, {2, 3}}));
}

TEST_F(LibraryStacking, BrowsingPausesUntilSixTenthsOfASecondAfterTheLastMove)
{
    photos(20);
    cache->blocked = true;
    const auto library = open();
    library->startStacking();
    // The count can't rise further while the cache is blocked, so `running` below is a steady
    // number.
    ASSERT_TRUE(Wait::until([&] { return cache->computed >= LibraryStacks::threads(); })) << "every worker is in a print";
    const int running = cache->computed;
    // Some prints must be left over, or there would be nothing for the pause to hold back.
    ASSERT_LT(running, 20);

    const qint64 firstMove = QDateTime::currentMSecsSinceEpoch();
    // Called while the workers are still blocked. Unblocked first, they could take new prints
    // before the pause began.
    library->browsing();
    cache->blocked = false; // the running prints finish; no new one starts
    Wait::until([] { return false; }, std::chrono::milliseconds(300));
    if (QDateTime::currentMSecsSinceEpoch() - firstMove < 550) { // a busy machine may sleep past the pause
        EXPECT_EQ(cache->computed, running);
    }
    const qint64 lastMove = QDateTime::currentMSecsSinceEpoch();
    library->browsing();
    ASSERT_TRUE(Wait::until([&] { return library->stacksReady(); }));
    EXPECT_EQ(cache->computed, 20);
    if (lastMove - firstMove < 550) { // the second move came while the first one's pause lasted
        // Prints are numbered from 0, so with 8 running the ninth, start(8), is the first one
        // after the pause. The limit of 550 ms leaves some slack below the 600 ms pause.
        EXPECT_GE(cache->start(running) - lastMove, 550) << "resumed " << (cache->start(running) - firstMove)
                                                         << " ms after the first move";
    }
}

TEST_F(LibraryStacking, AClosedSheetStopsFingerprinting)
{
    // More photos than the eight threads at most, so prints are still waiting when the sheet
    // closes.
    photos(40);
    cache->blocked = true;
    auto library = open();
    library->startStacking();
    // Every worker must be inside a print before the sheet closes: one that has not begun
    // yet could still pass its check of the cancel flag after the count was read.
    ASSERT_TRUE(Wait::until([&] { return cache->computed >= LibraryStacks::threads(); }));
    const int running = cache->computed;
    // Drops the sheet while its workers are blocked, so they meet the cancelled run as soon as
    // they leave their print.
    library.reset();
    cache->blocked = false;
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
    // Every print task holds the cache: when only this test does, the run's queue has
    // drained and no task is left that could start a print.
    ASSERT_TRUE(Wait::until([&] { return cache.use_count() == 1; }));
    EXPECT_EQ(cache->computed, running) << "no print started after the sheet closed";
    // No more prints than threads were ever begun: each worker did the one it was in and then
    // stopped.
    EXPECT_LE(running, LibraryStacks::threads());
}
