/*
 * Checks which photos are searched for pictures of a clock, in what order, and then what the
 * threaded search finds and reports. The order tests use `lettered` photos, whose paths name no
 * files; the search tests use the real JPEGs that `Shoot` writes to a temporary folder, and
 * collect the progress calls in a `ProgressLog`. The expected numbers hang together: up to 40
 * newest and 40 oldest photos of a camera count as its ends, and progress comes once per 20
 * photos, so changing either limit changes several tests.
 */
#include "KorveloCore/Ingest/Clocks/ClockSync.h"

#include "tests/support/ClockShots.h"
#include "tests/support/Fixtures.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace {

const QDateTime start = QDateTime::fromMSecsSinceEpoch(1719840600000, Qt::UTC);

// Photo i is taken i seconds after `start`, so a higher number means a newer photo: {"a", 3} gives
// a1, a2, a3 with a3 the newest.
ClockSync::Photos lettered(const QMap<QString, int> &counts)
{
    ClockSync::Photos photos;
    for (auto camera = counts.cbegin(); camera != counts.cend(); ++camera)
        for (int i = 1; i <= camera.value(); ++i)
            photos[camera.key()].append({camera.key() + QString::number(i), start.addSecs(i)});
    return photos;
}

QStringList paths(const QList<ClockSync::Look> &looks)
{
    QStringList list;
    for (const ClockSync::Look &look : looks)
        list.append(look.photo.path);
    return list;
}

// Both ends are included, and the list counts down when `from` is the larger: 97 to 61 gives 37
// paths, b97 first.
QStringList range(const QString &key, int from, int to)
{
    QStringList list;
    for (int i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1)
        list.append(key + QString::number(i));
    return list;
}

// Three cameras of 120 photos, one a second, each clock showing its camera's time plus
// `ahead` seconds: "a" photographed the clock for its last five shots, "b" for its first
// two, "c" only in the middle of its run (its 61st and 62nd photos).
struct Shoot
{
    // Deletes the photos when the `Shoot` goes, so it has to outlive each search of them.
    QTemporaryDir folder;
    ClockSync::Photos photos;
    QSet<QString> clockShots;
    static constexpr int perCamera = 120;
    static constexpr int ahead = 125;

    Shoot()
    {
        // Positions count from 0. With 120 photos the ends are 0 to 39 and 80 to 119, which hold
        // the shots of "a" and "b"; 60 and 61 of "c" lie between them, so a search of the ends
        // alone must miss that camera.
        const QMap<QString, QList<int>> clocks{{"a", {115, 116, 117, 118, 119}}, {"b", {0, 1}}, {"c", {60, 61}}};
        for (auto camera = clocks.cbegin(); camera != clocks.cend(); ++camera) {
            for (int i = 0; i < perCamera; ++i) {
                const QDateTime taken = start.addSecs(i);
                const QString name = camera.key() + QString::number(i) + ".jpg";
                const QString path = camera.value().contains(i)
                    ? ClockShots::write(folder.path(), name, taken.addSecs(ahead), true,
                                        taken.toString("yyyy:MM:dd HH:mm:ss"), "", "X-T5")
                    : Fixtures::writeJpeg(folder.path(), name);
                if (camera.value().contains(i))
                    clockShots.insert(path);
                photos[camera.key()].append({path, taken});
            }
        }
    }
};

struct ProgressLog
{
    // Guards `calls`, since a search on several threads may report from more than one of them.
    std::mutex lock;
    QList<std::pair<int, int>> calls;

    std::function<void(int, int)> callback()
    {
        // Holds a pointer to this log, which must therefore stay alive and in place while the
        // callback can be called.
        return [this](int done, int total) {
            const std::scoped_lock held(lock);
            calls.append({done, total});
        };
    }
};

} // namespace

TEST(ClockSyncSearch, camerasTakeTurnsNewestFirstThenOldestThenTheMiddle)
{
    const ClockSync::Photos photos = lettered({{"a", 3}, {"b", 100}});
    const QList<ClockSync::Look> looks = ClockSync::searchOrder(photos, false);
    // "a" runs out after three turns, and "b" goes on alone: down to b61, its 40th newest, then
    // its 40 oldest from b1 upwards, then the rest.
    QStringList expected{"a3", "b100", "a2", "b99", "a1", "b98"};
    expected += range("b", 97, 61) + range("b", 1, 40) + range("b", 41, 60);
    EXPECT_EQ(paths(looks), expected);
    // The 20 are b41 to b60; all three photos of "a" count as ends.
    EXPECT_EQ(std::count_if(looks.cbegin(), looks.cend(), [](const auto &look) { return !look.end; }), 20);

    // Up to 80 photos `endsOnly` changes nothing, as 40 and 40 cover them without looking at one
    // twice; at 200 it leaves out 120.
    const struct
    {
        int count;
        bool endsOnly;
        int looked;
    } sizes[] = {{0, false, 0}, {40, false, 40}, {40, true, 40}, {80, false, 80}, {81, false, 81}, {200, true, 80}};
    for (const auto &size : sizes)
        EXPECT_EQ(ClockSync::searchOrder(lettered({{"x", size.count}}), size.endsOnly).size(), size.looked)
            << size.count << " " << size.endsOnly;

    // Equal times keep the caller's order, so they come reversed among the newest.
    ClockSync::Photos same;
    same["x"] = {{"first", start}, {"second", start}};
    EXPECT_EQ(paths(ClockSync::searchOrder(same, false)), (QStringList{"second", "first"}));
}

TEST(ClockSyncSearch, sixThreadsFindAtMostThreeClockShotsACameraAndReportToTheEnd)
{
    const Shoot shoot;
    const struct
    {
        bool endsOnly;
        QSet<QString> cameras;
    } cases[] = {{false, {"a", "b", "c"}}, {true, {"a", "b"}}};
    for (const auto &c : cases) {
        ProgressLog progress;
        const ClockSync::Shots found =
            ClockSync::search(shoot.photos, c.endsOnly, 6, [] { return false; }, progress.callback());
        EXPECT_EQ(QSet<QString>(found.keyBegin(), found.keyEnd()), c.cameras) << c.endsOnly;
        // "a" has five clock shots to find, so 3 is the limit at work; "b" has just two and gives
        // both.
        EXPECT_EQ(found.value("a").size(), 3);
        EXPECT_EQ(found.value("b").size(), 2);
        EXPECT_LE(found.value("c").size(), 2);
        for (const QList<ClockSync::Shot> &shots : found)
            for (const ClockSync::Shot &shot : shots) {
                EXPECT_EQ(shot.clock.time, shot.camera.addSecs(Shoot::ahead));
                EXPECT_NEAR(*ClockSync::offset({shot}, QTimeZone::utc()), Shoot::ahead, 1e-9);
            }
        // Both totals, 240 and 360, are multiples of 20, so the last report falls on the total and
        // the calls number 12 and 18.
        const int total = c.endsOnly ? 3 * 80 : 3 * Shoot::perCamera;
        // Looks for the final report anywhere in the list, because threads may deliver their
        // reports out of order.
        EXPECT_TRUE(progress.calls.contains(std::pair(total, total))) << c.endsOnly;
        EXPECT_EQ(progress.calls.size(), total / 20) << c.endsOnly;
    }
}

TEST(ClockSyncSearch, aCancelledSearchLoadsNothingYetReportsEveryJob)
{
    const Shoot shoot;
    ProgressLog progress;
    const ClockSync::Shots found = ClockSync::search(shoot.photos, false, 6, [] { return true; }, progress.callback());
    EXPECT_TRUE(found.isEmpty());
    EXPECT_EQ(progress.calls.size(), 3 * Shoot::perCamera / 20);
    EXPECT_TRUE(progress.calls.contains(std::pair(360, 360)));

    ProgressLog none;
    EXPECT_TRUE(ClockSync::search({}, false, 6, [] { return false; }, none.callback()).isEmpty());
    // With no photos there is not even a report of 0 out of 0.
    EXPECT_TRUE(none.calls.isEmpty());
}
