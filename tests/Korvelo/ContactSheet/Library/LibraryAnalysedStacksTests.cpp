/*
 * Runs the sheet's stacking with the real fingerprint engine on pictures written to a temporary
 * folder. A counting wrapper around the folder's cache shows which files had to be computed and
 * which came from stored prints. The tests open the same folder repeatedly, or while a
 * StackPreparer works on it, and compare both the stacks and the list of computed files. Each
 * sheet gets a new cache object, so prints can pass from one sheet to the next only through what
 * was saved.
 */
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"

#include "KorveloCore/Analysis/FingerprintCache.h"
#include "KorveloCore/Analysis/StackPreparer.h"
#include "tests/support/BurstFrames.h"
#include "tests/support/Wait.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace {

// The engine's cache of a folder, counting the prints it is asked to compute.
class CountingCache : public Fingerprints::FolderCache
{
public:
    explicit CountingCache(std::shared_ptr<Fingerprints::FolderCache> cache) : m_cache(std::move(cache)) {}
    std::optional<Fingerprints::Entry> entry(const QString &photo) override { return m_cache->entry(photo); }
    std::optional<Fingerprints::Entry> compute(const QString &photo) override
    {
        // The guard is held until the wrapped compute returns, so calls from several threads run
        // one after another, and the list of names is never changed by two at once.
        const std::scoped_lock guard(lock);
        computed.append(QFileInfo(photo).fileName());
        return m_cache->compute(photo);
    }
    void set(const Fingerprints::Entry &entry, const QString &photo) override { m_cache->set(entry, photo); }
    void save() override { m_cache->save(); }

    std::mutex lock;
    QStringList computed;

private:
    std::shared_ptr<Fingerprints::FolderCache> m_cache;
};

class LibraryAnalysedStacks : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        LibraryServices services = fakes();
        // The lambda keeps a pointer to the fixture, so that a test can ask the latest wrapper
        // what was computed. Each new request for a cache replaces it.
        services.fingerprintCache = [this](const QString &folder) {
            last = std::make_shared<CountingCache>(Fingerprints::folderCache(folder));
            return last;
        };
        services.stacks = Fingerprints::stacks;
        LibraryServices::setCurrent(services);
    }

    // The stacks of a new sheet of the folder, and the files it printed.
    QList<QList<int>> stacks(QStringList &computed)
    {
        const auto library = open();
        library->setStacked(true);
        bool ready = false;
        // Set before stacking starts, so that an early end is not missed. It refers to a local
        // variable and is therefore taken off again before this function returns.
        library->onStacksReady = [&] { ready = true; };
        library->startStacking();
        EXPECT_TRUE(Wait::until([&] { return ready; }, std::chrono::seconds(60)));
        library->onStacksReady = nullptr;
        computed = last->computed;
        // The prints may be computed in any order, so the names are sorted before they are
        // compared.
        computed.sort();
        return library->stacks();
    }

    std::shared_ptr<CountingCache> last;
};

} // namespace

TEST_F(LibraryAnalysedStacks, BurstsFoldIntoOneStackAndAReopenedFolderStacksFromItsCache)
{
    const QStringList names = BurstFrames::photographs();
    if (names.size() < 3)
        GTEST_SKIP() << "the photographs of mate-backgrounds are missing";
    // All frames lie one second apart, so time alone could not separate them. Files 6 and 7 must
    // stand alone because their pictures differ from the burst's.
    const QDateTime start(QDate(2026, 6, 20), QTime(14, 0, 0));
    const QImage scene = BurstFrames::photograph(names[0]);
    for (int frame = 0; frame < 5; ++frame)
        ASSERT_TRUE(BurstFrames::writeFrame(BurstFrames::burstFrame(scene, frame), folder() + QStringLiteral("/IMG_%1.JPG").arg(frame + 1), start.addSecs(frame)));
    ASSERT_TRUE(BurstFrames::writeFrame(BurstFrames::photograph(names[1]), folder() + QStringLiteral("/IMG_6.JPG"), start.addSecs(5)));
    ASSERT_TRUE(BurstFrames::writeFrame(BurstFrames::photograph(names[2]), folder() + QStringLiteral("/IMG_7.JPG"), start.addSecs(6)));
    touch(QStringLiteral("IMG_8.MOV"), "not decoded");

    const QStringList all{"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG", "IMG_4.JPG", "IMG_5.JPG", "IMG_6.JPG", "IMG_7.JPG", "IMG_8.MOV"};
    // The numbers are positions in the sheet: the five burst frames share a stack, and the rest,
    // with the undecodable movie, stand alone.
    const QList<QList<int>> expected{{0, 1, 2, 3, 4}, {5}, {6}, {7}};
    QStringList computed;
    EXPECT_EQ(stacks(computed), expected);
    EXPECT_EQ(computed, all);
    EXPECT_TRUE(QFile::exists(FingerprintCache::folderCacheURL(folder())));

    // The first sheet is gone and with it the cache object: the next reads the file.
    EXPECT_EQ(stacks(computed), expected);
    // The movie is missing here too, so a file that gave no print is also remembered and not tried
    // again.
    EXPECT_TRUE(computed.isEmpty()) << "nothing decoded";

    QFile touched(folder() + QStringLiteral("/IMG_3.JPG"));
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // A time five seconds ahead is sure to differ from the recorded one. The content stays the
    // same, so one print is computed again and the stacks do not change.
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTimeUtc().addSecs(5), QFileDevice::FileModificationTime));
    touched.close();
    EXPECT_EQ(stacks(computed), expected);
    EXPECT_EQ(computed, QStringList{"IMG_3.JPG"});
}

// A sheet opened while an ingest prepares its folder waits for that preparation and
// stacks from the prints it leaves in the cache, decoding nothing itself.
TEST_F(LibraryAnalysedStacks, ASheetOpenedDuringAnIngestStacksFromItsPreparation)
{
    const QStringList names = BurstFrames::photographs();
    if (names.size() < 2)
        GTEST_SKIP() << "the photographs of mate-backgrounds are missing";
    LibraryServices services = LibraryServices::current();
    // Lets the sheet find the preparation that is under way for its folder. It must be installed
    // before stacks() opens the sheet.
    services.runningPreparation = Fingerprints::runningPreparation;
    LibraryServices::setCurrent(services);
    const QDateTime start(QDate(2026, 6, 20), QTime(14, 0, 0));
    const QImage scene = BurstFrames::photograph(names[0]);
    const std::shared_ptr<StackPreparer> ingest = StackPreparer::start(folder(), 2);
    for (int frame = 0; frame < 4; ++frame) {
        const QString path = folder() + QStringLiteral("/IMG_%1.JPG").arg(frame + 1);
        const QImage picture = frame < 3 ? BurstFrames::burstFrame(scene, frame) : BurstFrames::photograph(names[1]);
        // The file has to be complete before add() hands it to the preparation.
        ASSERT_TRUE(BurstFrames::writeFrame(picture, path, start.addSecs(frame)));
        ingest->add(path);
    }

    QStringList computed;
    EXPECT_EQ(stacks(computed), (QList<QList<int>>{{0, 1, 2}, {3}}));
    EXPECT_TRUE(computed.isEmpty()) << "printed by the sheet: " << computed.join(' ').toStdString();
    // All four files were prepared, and the preparation no longer counts as running although
    // finish() has not been called yet.
    EXPECT_EQ(ingest->progress(), std::pair(4, 4));
    EXPECT_FALSE(StackPreparer::running(folder()));

    // The ingest's own ending still comes.
    bool ended = false;
    // Asking for the end after the work is done must still call back. The wait also keeps the
    // local flag alive until then.
    ingest->finish([&ended] { ended = true; });
    EXPECT_TRUE(Wait::until([&] { return ended; }, std::chrono::seconds(60)));
}
