/*
 * Tests the model behind the space saver in two ways: its calculations on plain numbers, and whole
 * runs on real JPEG files. A run works in the background and reports once through a callback, so
 * the run tests keep the event loop going until the callback has filled a variable. The limit, the
 * choice for photos that are too big and the running total are process-wide settings. Tests that
 * touch them hold a guard that clears them at both ends.
 */
#include "Korvelo/SpaceSaver/SpaceSaverModel.h"

#include "KorveloCore/Metadata/XMP.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/SpaceSaverJpegs.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// Declare it first in a test: it is then destroyed last, after the model, and it clears the keys
// even when a failed ASSERT leaves the test early.
struct CleanKeys
{
    CleanKeys() { clear(); }
    ~CleanKeys() { clear(); }
    static void clear()
    {
        for (const QString &key : {SpaceSaverModel::maxKey, SpaceSaverModel::tooBigKey, SpaceSaverModel::savedTotalKey})
            Defaults::standard().remove(key);
    }
};

// The path and the 100 × 100 pixels are fillers; these tests depend only on the two byte counts.
SpaceSaver::Estimate estimateOf(qint64 bytes, qint64 autoBytes)
{
    return SpaceSaver::Estimate{QStringLiteral("/p.jpg"), 100, 100, bytes, autoBytes};
}

QString jpeg(const QString &path)
{
    return SpaceSaverJpegs::writePhoto(path, SpaceSaverJpegs::Layout::s420, 480);
}

} // namespace

TEST(SpaceSaverModel, ChoicesComeFromTheSettingsAndLimitsReadAsTheyShould)
{
    CleanKeys clean;
    {
        const SpaceSaverModel fresh({}, 0, QStringLiteral("/"));
        EXPECT_EQ(fresh.size, SpaceSaverModel::Size::automatic);
        EXPECT_EQ(fresh.maxText, QStringLiteral("15"));
        EXPECT_EQ(fresh.tooBig, SpaceSaver::TooBig::shrink);
    }
    // A stored limit is enough to start with the maximum chosen. The comma reads as a decimal
    // point, so 8,5 is 8.5 million bytes.
    Defaults::standard().setValue(SpaceSaverModel::maxKey, QStringLiteral("8,5"));
    Defaults::standard().setValue(SpaceSaverModel::tooBigKey, QStringLiteral("Leave them"));
    SpaceSaverModel model({}, 0, QStringLiteral("/"));
    EXPECT_EQ(model.size, SpaceSaverModel::Size::max);
    EXPECT_EQ(model.maxBytes(), 8'500'000);
    // The stored text does not bring back that choice; the model starts with shrinking again.
    EXPECT_EQ(model.tooBig, SpaceSaver::TooBig::shrink);

    // The text is read as megabytes of 1,000,000 bytes. 0.05 is refused and 0.06 accepted. As a
    // comma is a decimal point, "1,000" is one megabyte and not a thousand. Exponents and
    // hexadecimal numbers are read, but spaces around the number, infinite values and an empty
    // text give no limit.
    const struct
    {
        const char *text;
        std::optional<qint64> bytes;
    } limits[] = {{"0.05", std::nullopt}, {"0.06", 60'000}, {"1,000", 1'000'000}, {"2.5e1", 25'000'000},
                  {"0x10", 16'000'000}, {"abc", std::nullopt}, {" 5", std::nullopt}, {"5 ", std::nullopt},
                  {"nan", std::nullopt}, {"1e400", std::nullopt}, {"inf", std::nullopt}, {"", std::nullopt}};
    for (const auto &row : limits) {
        model.maxText = QString::fromUtf8(row.text);
        EXPECT_EQ(model.maxBytes(), row.bytes) << row.text;
    }
    model.size = SpaceSaverModel::Size::automatic;
    EXPECT_EQ(model.maxBytes(), std::nullopt);
}

TEST(SpaceSaverModel, WhatTheEstimatesSay)
{
    using M = SpaceSaverModel;
    // The size that keeps the look decides, not the present size: both photos are over 5,000,000
    // bytes now, but only the second would need more than that. Exactly the limit still fits.
    const QList<SpaceSaver::Estimate> edge{estimateOf(6'000'000, 5'000'000), estimateOf(7'000'000, 5'000'001)};
    ASSERT_EQ(M::tooBigOnes(edge, 5'000'000).size(), 1);
    EXPECT_EQ(M::tooBigOnes(edge, 5'000'000).first().autoBytes, 5'000'001);
    EXPECT_TRUE(M::tooBigOnes(edge, std::nullopt).isEmpty());

    EXPECT_EQ(M::recommendedMB({estimateOf(9, 4'000'000)}), 4);
    // Rounded up to whole megabytes, so one byte over 4 MB recommends 5.
    EXPECT_EQ(M::recommendedMB({estimateOf(9, 4'000'001)}), 5);
    EXPECT_EQ(M::recommendedMB({}), std::nullopt);

    const QList<SpaceSaver::Estimate> two{estimateOf(3'000'000, 2'000'000), estimateOf(9'000'000, 4'000'000)};
    // With a limit, each photo counts with the smaller of its present size and the limit: 3 + 5 =
    // 8 million. Automatic adds the second figures instead, 2 + 4 = 6 million. A maximum without a
    // readable limit gives no forecast.
    EXPECT_EQ(M::estimatedAfter(two, M::Size::max, 5'000'000), 8'000'000);
    EXPECT_EQ(M::estimatedAfter(two, M::Size::automatic, 5'000'000), 6'000'000);
    EXPECT_EQ(M::estimatedAfter(two, M::Size::max, std::nullopt), std::nullopt);
}

TEST(SpaceSaverModel, WorkersPlacesFoldersAndSizes)
{
    using M = SpaceSaverModel;
    // The first number is the photos, the second the processor's threads. There are no more
    // workers than photos, 20 photos on 8 threads get 6, and even an empty batch gets one.
    EXPECT_EQ(M::workersFor(1, 8), 1);
    EXPECT_EQ(M::workersFor(4, 8), 4);
    EXPECT_EQ(M::workersFor(20, 8), 6);
    EXPECT_EQ(M::workersFor(20, 2), 2);
    EXPECT_EQ(M::workersFor(0, 8), 1);

    // The path below the root is kept under the destination. A photo from outside the root has no
    // such path and lands directly in the destination.
    EXPECT_EQ(M::copyOf("/Users/a/Shoot/Day1/x.jpg", "/Users/a/Shoot", "/out"), QStringLiteral("/out/Day1/x.jpg"));
    EXPECT_EQ(M::copyOf("/elsewhere/x.jpg", "/Users/a/Shoot", "/out"), QStringLiteral("/out/x.jpg"));
    EXPECT_EQ(M::copyOf("/media/card1/DCIM/IMG_1.jpg", "/", "/out"), QStringLiteral("/out/media/card1/DCIM/IMG_1.jpg"))
        << "below the root \"/\" photos of one name from two drives keep apart";

    // Without photos the home folder stands in. The folder is shared by whole path parts, and
    // photos with nothing in common meet at the root.
    EXPECT_EQ(M::commonFolder({}), QDir::homePath());
    EXPECT_EQ(M::commonFolder({"/a/b/c.jpg", "/a/d/e.jpg"}), QStringLiteral("/a"));
    EXPECT_EQ(M::commonFolder({"/a/c.jpg"}), QStringLiteral("/a"));
    EXPECT_EQ(M::commonFolder({"/a/c.jpg", "/b/d.jpg"}), QStringLiteral("/"));

    // Small amounts get one decimal and larger ones none. The step to GB goes by the bytes before
    // rounding, which is why 999,999,999 reads as 1000 MB.
    const struct
    {
        qint64 bytes;
        const char *text;
    } sizes[] = {{0, "0.0 MB"}, {2'340'000, "2.3 MB"}, {15'600'000, "16 MB"}, {999'999'999, "1000 MB"}, {1'000'000'000, "1.0 GB"}};
    for (const auto &row : sizes)
        EXPECT_EQ(M::mbText(row.bytes), QString::fromUtf8(row.text));
}

TEST(SpaceSaverModel, SavedTotalsThatDontReadCountNothing)
{
    CleanKeys clean;
    for (const QVariant &stored : {QVariant(QStringLiteral("lots")), QVariant(std::numeric_limits<double>::infinity()), QVariant(-5.0)}) {
        Defaults::standard().setValue(SpaceSaverModel::savedTotalKey, stored);
        EXPECT_EQ(SpaceSaverModel::savedSoFar(), 0) << stored.toString().toStdString();
    }
    Defaults::standard().setValue(SpaceSaverModel::savedTotalKey, 1234.9);
    // The fraction is cut off, not rounded.
    EXPECT_EQ(SpaceSaverModel::savedSoFar(), 1234);
}

TEST(SpaceSaverModel, ARunCopiesTheBatchAndAddsItsSavingsToTheTotal)
{
    CleanKeys clean;
    QTemporaryDir folder;
    const QStringList photos{jpeg(folder.filePath("Shoot/Day1/a.jpg")), jpeg(folder.filePath("Shoot/Day2/b.jpg")),
                             jpeg(folder.filePath("Shoot/c.jpg"))};
    SpaceSaverModel model(photos, 2, folder.filePath("Shoot"));
    model.destination = folder.filePath("Out");
    ASSERT_TRUE(model.valid());
    model.refreshEstimate();
    // The estimate is made in the background, so right after the call it is only under way.
    EXPECT_TRUE(model.estimating());
    QSignalSpy changes(&model, &SpaceSaverModel::changed);
    QTRY_VERIFY_WITH_TIMEOUT(model.estimates().has_value(), 30000);
    EXPECT_EQ(model.estimates()->size(), 3);

    std::optional<QList<SpaceSaver::Result>> finished;
    // The callback writes to a local variable, so the test must not end before it has come.
    model.run([&](const QList<SpaceSaver::Result> &results) { finished = results; });
    EXPECT_TRUE(model.running());
    QTRY_VERIFY_WITH_TIMEOUT(finished.has_value(), 60000);
    EXPECT_FALSE(model.running());
    ASSERT_EQ(finished->size(), 3);
    EXPECT_EQ(model.done(), 3);
    // Day1 lies below the root folder Shoot and is made again under Out; c.jpg lay in the root
    // itself.
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("Out/Day1/a.jpg")));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("Out/c.jpg")));
    // The guard emptied the total at the start, so it now holds this run's savings and nothing
    // else.
    EXPECT_EQ(SpaceSaverModel::savedSoFar(), model.savedBytes());
    EXPECT_GT(model.savedBytes(), 0);
    EXPECT_FALSE(Defaults::standard().contains(SpaceSaverModel::maxKey)) << "an automatic run forgets the limit";

    // Stopped before it began: nothing done, nothing added.
    SpaceSaverModel stopped(photos, 0, folder.filePath("Shoot"));
    stopped.destination = folder.filePath("Out2");
    // A stop before the start still counts. The run has to call back all the same, with an empty
    // list, or a caller would wait for ever.
    stopped.stop();
    std::optional<QList<SpaceSaver::Result>> none;
    stopped.run([&](const QList<SpaceSaver::Result> &results) { none = results; });
    QTRY_VERIFY_WITH_TIMEOUT(none.has_value(), 30000);
    EXPECT_TRUE(none->isEmpty());
    EXPECT_EQ(SpaceSaverModel::savedSoFar(), model.savedBytes());
}

// Stopped while its first photos wait to replace their originals: those finish, the rest
// are never touched, and only what was finished is listed and added to the total.
TEST(SpaceSaverModel, AStopMidRunListsAndAddsOnlyTheFinishedPhotos)
{
    CleanKeys clean;
    QTemporaryDir folder;
    QStringList photos;
    QHash<QString, QByteArray> before;
    // There must be more photos than workers, or the stop would leave no photo untouched. The
    // original bytes are kept for comparison at the end.
    for (int i = 0; i < 12; ++i) {
        photos.append(jpeg(folder.filePath(QStringLiteral("IMG_%1.jpg").arg(i, 2, 10, QLatin1Char('0')))));
        before.insert(photos.last(), TestFiles::contents(photos.last()));
    }
    SpaceSaverModel model(photos, 0, folder.path());
    model.place = SpaceSaverModel::Place::originals;
    std::optional<QList<SpaceSaver::Result>> finished;
    {
        // While the test holds this lock, a worker that needs it to replace an original has to
        // wait, so no photo can be finished yet.
        const std::unique_lock held(XMP::fileLock());
        model.run([&](const QList<SpaceSaver::Result> &results) { finished = results; });
        // Goes on only when a thread really waits for the lock. Stopping earlier could catch the
        // run before its first photo and leave the list empty.
        ASSERT_TRUE(Wait::untilBlockedOn(XMP::fileLock().native_handle()));
        // Stopped with the lock still held. It is released at the end of this block, and the
        // photos that were waiting then finish.
        model.stop();
    }
    QTRY_VERIFY_WITH_TIMEOUT(finished.has_value(), 60000);
    ASSERT_FALSE(finished->isEmpty());
    EXPECT_LT(finished->size(), photos.size());
    EXPECT_EQ(model.done(), finished->size());
    qint64 saved = 0;
    QSet<QString> listed;
    for (const SpaceSaver::Result &result : *finished) {
        saved += result.before - result.after;
        listed.insert(result.source);
        // The listed size has to be that of the file now in the original's place.
        EXPECT_EQ(QFileInfo(result.source).size(), result.after) << result.source.toStdString();
    }
    EXPECT_EQ(SpaceSaverModel::savedSoFar(), saved);
    for (const QString &photo : photos)
        if (!listed.contains(photo)) {
            // Photos that are not listed must match their originals byte for byte.
            EXPECT_EQ(TestFiles::contents(photo), before.value(photo)) << photo.toStdString();
        }
}
