/*
 * Checks what Housekeeping removes from the support folder, what it counts, and how often it may
 * run. The fixture starts each test with an empty support folder and a card that is remembered but
 * not mounted, then the tests write files with chosen ages and call tidy with a fixed time. The
 * Result tells caches, safety copies, leftovers and thumbnails apart and sums their bytes, so the
 * tests compare both the counts and the files left on disk. Mounts and settings are shared by the
 * whole process, which is why they are put back after use.
 */
#include "KorveloCore/Photos/Housekeeping.h"

#include "KorveloCore/Support/AppPaths.h"
#include "KorveloCore/Analysis/FingerprintCache.h"
#include "KorveloCore/Photos/ThumbCache.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/Volumes.h"

#include "tests/support/FakeMount.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// In seconds, the unit that addSecs takes and keepFor returns.
constexpr qint64 day = 86'400;

// Creates missing parent folders, writes the bytes and, when given a valid date, sets the
// modification time. It returns void because gtest's ASSERT macros need that; a failed one leaves
// only this helper, and the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes, const QDateTime &modified = {})
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The buffered bytes must reach the file before its time is set: a write at closing would move
    // the modification time back to the present.
    file.flush();
    if (modified.isValid()) {
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
}

// The note beside a cache, named by hand: the cache's stem with "folder".
QString noteOf(const QString &cache)
{
    // Cuts five characters without looking at them, so the path must end in ".json".
    return cache.chopped(int(std::strlen(".json"))) + QStringLiteral(".folder");
}

// Gives each test its own photo folder and fixed time, and a card whose drive is known though not
// mounted. That lets a test tell a folder that was deleted from one that is merely out of reach.
class HousekeepingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        support = AppPaths::support();
        // Anything left by an interrupted run would be counted by tidy and upset the exact totals.
        QDir(support).removeRecursively();
        photos = QDir(dir.path()).canonicalPath() + QStringLiteral("/photos");
        QDir().mkpath(photos);
        // A card remembered for its folder, then unplugged.
        card = QStringLiteral("/srv/KORVELO-TEST-CARD");
        // The order matters: the drive is remembered while the card is among the mounts, and only
        // then does the card leave the list.
        Volumes::shared().setFakeMounts({fakeMount("/", QStringLiteral("ext4")), fakeMount(card, QStringLiteral("ext4"))});
        Volumes::shared().rememberDriveOf(card);
        Volumes::shared().setFakeMounts({fakeMount("/", QStringLiteral("ext4"))});
    }
    void TearDown() override
    {
        Volumes::shared().useRealMounts();
        Defaults::standard().remove(Volumes::rememberedDrivesKey);
        Defaults::standard().remove("cacheKeepDays");
        QDir(support).removeRecursively();
    }

    // A fingerprint cache of `folder`, last written `age` seconds before `now`, with or
    // without the note naming its folder.
    QString cacheOf(const QString &folder, qint64 age, bool withNote = true)
    {
        // The cache's file name is derived from the folder's path, so the folder itself need not
        // exist. The note gets the present time whatever the cache's age.
        const QString cache = FingerprintCache::folderCacheURL(folder);
        writeFile(cache, "{}", now.addSecs(-age));
        if (withNote)
            writeFile(noteOf(cache), folder.toUtf8());
        return cache;
    }

    QTemporaryDir dir;
    QString support, photos, card;
    // Taken once per test, so that file ages and the time given to tidy share one reference and
    // limits can be tested to the second.
    const QDateTime now = QDateTime::currentDateTimeUtc();
};

} // namespace

TEST(Housekeeping, TheFolderNoteSharesItsCachesStem)
{
    EXPECT_EQ(Housekeeping::folderNote(QStringLiteral("/support/Fingerprints/76695429c1f34e21.json")).toStdString(),
              "/support/Fingerprints/76695429c1f34e21.folder");
}

TEST_F(HousekeepingTest, KeepTimeSetting)
{
    // With nothing stored the default applies: 183 days of 86,400 seconds make 15,811,200.
    EXPECT_EQ(Housekeeping::keepFor(), 15'811'200);
    const struct
    {
        QVariant value;
        std::optional<qint64> expected;
    } rows[] = {{30, 30 * day}, {1, day}, {0, std::nullopt}, {-5, std::nullopt}, {"30", 183 * day}, {2.5, 183 * day}};
    // Whole numbers above zero count as days, so 30 gives 2,592,000 seconds. Zero and negative
    // numbers mean no limit, returned as nullopt. The text "30" and the fraction 2.5 are not taken
    // as day counts and give the default of 183 days.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.value.toString().toStdString());
        Defaults::standard().setValue("cacheKeepDays", row.value);
        EXPECT_EQ(Housekeeping::keepFor(), row.expected);
    }
}

// Old, young, gone folder and unplugged drive, in one run.
TEST_F(HousekeepingTest, FingerprintCaches)
{
    const QString kept = photos + "/kept", deleted = photos + "/deleted", young = photos + "/young";
    QDir().mkpath(kept);
    QDir().mkpath(young);
    const QString old = cacheOf(kept, 184 * day);
    const QString recent = cacheOf(young, 182 * day);
    // One second old, so age cannot be the reason this cache goes: its note names a folder that
    // was never created.
    const QString ofDeleted = cacheOf(deleted, 1);
    const QString onUnpluggedCard = cacheOf(card + "/DCIM/100CANON", 1);
    const QString withoutNote = cacheOf(photos + "/unknown", 10, false);
    const QString orphanNote = noteOf(FingerprintCache::folderCacheURL(photos + "/orphan"));
    writeFile(orphanNote, "/somewhere");

    const Housekeeping::Result result = Housekeeping::tidy(support, now, Housekeeping::keepFor());
    // The two are the cache past 183 days and the one of the deleted folder. Each holds the two
    // bytes "{}", which makes 4; the removed notes, the orphan among them, add nothing to either
    // figure.
    EXPECT_EQ(result.caches, 2);
    EXPECT_EQ(result.bytes, 4);
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_FALSE(QFile::exists(noteOf(old)));
    EXPECT_FALSE(QFile::exists(ofDeleted));
    EXPECT_TRUE(QFile::exists(recent));
    EXPECT_TRUE(QFile::exists(onUnpluggedCard)); // the card is not connected: not gone
    // Its folder does not exist either, but without a note nothing ties the cache to a folder, so
    // only its age counts.
    EXPECT_TRUE(QFile::exists(withoutNote));
    EXPECT_FALSE(QFile::exists(orphanNote));

    // The card comes back without that folder: now it is gone.
    Volumes::shared().setFakeMounts({fakeMount("/", QStringLiteral("ext4")), fakeMount(card, QStringLiteral("ext4"))});
    // The time and the file are the same as before; only the mount list differs. With the drive
    // present, the missing folder counts as deleted.
    EXPECT_EQ(Housekeeping::tidy(support, now, Housekeeping::keepFor()).caches, 1);
    EXPECT_FALSE(QFile::exists(onUnpluggedCard));
}

TEST_F(HousekeepingTest, ExactlyTheKeepTimeStays)
{
    QDir().mkpath(photos + "/a");
    QDir().mkpath(photos + "/b");
    const QString exact = cacheOf(photos + "/a", 30 * day);
    const QString older = cacheOf(photos + "/b", 30 * day + 1);
    // The limit itself is still within the keep time: an age of 2,592,000 seconds stays and
    // 2,592,001 goes.
    EXPECT_EQ(Housekeeping::tidy(support, now, 30 * day).caches, 1);
    EXPECT_TRUE(QFile::exists(exact));
    EXPECT_FALSE(QFile::exists(older));
}

TEST_F(HousekeepingTest, WithoutKeepTimeOnlyGoneFoldersGo)
{
    QDir().mkpath(photos + "/a");
    const QString ancient = cacheOf(photos + "/a", 5000 * day);
    const QString noteless = cacheOf(photos + "/b", 5000 * day, false);
    const QString ofDeleted = cacheOf(photos + "/deleted", 1);
    Defaults::standard().setValue("cacheKeepDays", 0);
    // A setting of 0 makes keepFor return nullopt, which switches off removal by age. The one
    // cache to go is a second old and is noted for a missing folder; the noteless one stays at
    // 5000 days.
    EXPECT_EQ(Housekeeping::tidy(support, now, Housekeeping::keepFor()).caches, 1);
    EXPECT_TRUE(QFile::exists(ancient));
    EXPECT_TRUE(QFile::exists(noteless));
    EXPECT_FALSE(QFile::exists(ofDeleted));
}

TEST_F(HousekeepingTest, SafetyCopiesAndTheFoldersTheyLeave)
{
    // A safety copy lies under this folder at the full path of its original, so the path below it
    // tells which folder and drive it belongs to.
    const QString backups = support + "/Sidecar backups";
    const QString onCard = backups + card + "/DCIM/a.XMP";
    const QString ofDeleted = backups + photos + "/deleted/b.XMP";
    const QString young = backups + photos + "/c.XMP";
    // The leading dot makes this a hidden file, which a plain directory listing would skip; it
    // must be found and removed all the same.
    const QString old = backups + photos + "/.d.XMP";
    writeFile(onCard, "card", now.addSecs(-day));
    writeFile(ofDeleted, "deleted", now.addSecs(-day));
    writeFile(young, "young", now.addSecs(-day));
    writeFile(old, "old", now.addSecs(-200 * day));

    const Housekeeping::Result first = Housekeeping::tidy(support, now, Housekeeping::keepFor());
    EXPECT_EQ(first.safetyCopies, 2);
    // "deleted" has 7 bytes and "old" has 3. The first goes because its original folder is
    // missing, the second because 200 days exceed 183.
    EXPECT_EQ(first.bytes, 10);
    EXPECT_TRUE(QFile::exists(onCard));
    EXPECT_TRUE(QFile::exists(young));
    EXPECT_FALSE(QDir(backups + photos + "/deleted").exists());

    // Once the card's only copy goes, its now empty folders go with it in the same run.
    Volumes::shared().setFakeMounts({fakeMount("/", QStringLiteral("ext4")), fakeMount(card, QStringLiteral("ext4"))});
    EXPECT_EQ(Housekeeping::tidy(support, now, Housekeeping::keepFor()).safetyCopies, 1);
    EXPECT_FALSE(QDir(backups + QStringLiteral("/srv")).exists());
    EXPECT_TRUE(QDir(backups).exists());
}

TEST_F(HousekeepingTest, CrashLeftoversOlderThanADayGoFromTheFoldersItVisits)
{
    const QString shown = photos + "/shown";
    QDir().mkpath(shown);
    // The note beside this fresh cache is what leads housekeeping to the shown folder; the cache
    // itself is young and its folder exists, so it stays.
    cacheOf(shown, 1);
    const QString notVisited = photos + "/never shown";
    const QStringList folders{shown, support + "/Fingerprints", support + "/Sidecar backups" + photos + "/shown"};
    const struct
    {
        const char *name;
        qint64 age;
        bool goes;
    } rows[] = {
        {".kv-partial-5e1d-IMG_0001.CR3", 2 * day, true},
        {".kv-mirror-IMG_0002.xmp", 2 * day, true},
        {".kv-meta-2c4f-IMG_0003.JPG", 2 * day, true},
        {".kv-write-2c4f", day + 1, true},
        {".kv-partial-5e1d-IMG_0004.CR3", day, false},
        {".kv-meta-2c4f-IMG_0005.JPG", 60, false},
        {".kv-replaced-2c4f-IMG_0006.CR3", 2 * day, false},
        {".kv-overwrite-2c4f-IMG_0007.CR3", 2 * day, false},
    };
    // The same eight names go into three visited folders and one that no note mentions. Age alone
    // does not decide: the "replaced" and "overwrite" names stay at two days, and a "partial" file
    // exactly a day old stays while a "write" file one second older goes.
    for (const QString &folder : folders + QStringList{notVisited}) {
        for (const auto &row : rows)
            writeFile(folder + "/" + row.name, "bytes", now.addSecs(-row.age));
    }

    const Housekeeping::Result result = Housekeeping::tidy(support, now, Housekeeping::keepFor());
    int gone = 0;
    for (const auto &row : rows) {
        for (const QString &folder : folders)
            EXPECT_EQ(QFile::exists(folder + "/" + row.name), !row.goes) << row.name << " in " << folder.toStdString();
        EXPECT_TRUE(QFile::exists(notVisited + "/" + row.name)) << row.name;
        // Four rows go from three folders, so 12 files of 5 bytes are expected, 60 bytes in all.
        // They count as leftovers even inside the backup folder, where safetyCopies must stay 0.
        gone += row.goes ? int(folders.size()) : 0;
    }
    EXPECT_EQ(result.leftovers, gone);
    EXPECT_EQ(result.bytes, gone * 5);
    EXPECT_EQ(result.caches, 0);
    EXPECT_EQ(result.safetyCopies, 0);
}

TEST_F(HousekeepingTest, ThumbnailsOnlyInTheProgramsOwnSupportFolder)
{
    Defaults::standard().setValue("thumbCachePolicy", "all");
    const QString photo = photos + "/p.jpg";
    writeFile(photo, "p");
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(ThumbCache::store(picture, photo, std::nullopt, 400, std::nullopt));
    // The support folder was emptied in SetUp, so the thumbnail just stored is the only entry.
    QFile thumbnail(ThumbCache::entries().first().path);
    ASSERT_TRUE(thumbnail.open(QIODevice::ReadWrite));
    ASSERT_TRUE(thumbnail.setFileTime(now.addSecs(-200 * day), QFileDevice::FileModificationTime));
    thumbnail.close();
    const qint64 thumbnailBytes = thumbnail.size();

    QTemporaryDir elsewhere;
    // Thumbnails are found through ThumbCache rather than under the folder passed to tidy. Tidying
    // another folder must therefore leave them alone, even when they are past the keep time.
    EXPECT_EQ(Housekeeping::tidy(elsewhere.path(), now, Housekeeping::keepFor()), Housekeeping::Result());
    EXPECT_EQ(ThumbCache::size().files, 1);

    const Housekeeping::Result own = Housekeeping::tidy(support, now, Housekeeping::keepFor());
    EXPECT_EQ(own.thumbnails, 1);
    EXPECT_EQ(own.bytes, thumbnailBytes);
    EXPECT_EQ(ThumbCache::size().files, 0);
    Defaults::standard().remove("thumbCachePolicy");
}

TEST_F(HousekeepingTest, RunsAtMostOnceADay)
{
    QDir().mkpath(photos + "/a");
    const QString old = cacheOf(photos + "/a", 400 * day);
    // The last run was 60 seconds short of a day ago, so nothing may start.
    Defaults::standard().setValue("housekeepingLast", now.addSecs(-day + 60));
    EXPECT_FALSE(Housekeeping::startIfDue(now));
    EXPECT_TRUE(QFile::exists(old));

    Defaults::standard().remove("housekeepingLast");
    EXPECT_TRUE(Housekeeping::startIfDue(now));
    EXPECT_EQ(Defaults::standard().dateValue("housekeepingLast"), now);
    // startIfDue can return before the tidying is done, so the removal is waited for. The date, by
    // contrast, is already stored on return, which is what turns down the call an hour later.
    EXPECT_TRUE(Wait::until([&] { return !QFile::exists(old); }));
    EXPECT_FALSE(Housekeeping::startIfDue(now.addSecs(3600)));
}

// What "housekeepingLast" holds decides whether a launch tidies: exactly a day ago is not
// yet due; a second more is; a date in the future (the clock was set back) or a value of
// the wrong type must not hold housekeeping off.
TEST_F(HousekeepingTest, DueByTheLastRunsDate)
{
    const struct
    {
        const char *name;
        QVariant last;
        bool due;
    } cases[] = {
        {"exactly a day ago", now.addSecs(-day), false},
        {"a day and a second ago", now.addSecs(-day - 1), true},
        {"an hour from now", now.addSecs(3600), true},
        {"a year from now", now.addSecs(365 * day), true},
        {"a text", QStringLiteral("yesterday"), true},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        Defaults::standard().setValue("housekeepingLast", row.last);
        EXPECT_EQ(Housekeeping::startIfDue(now), row.due);
        // A run that starts replaces the stored value with its own time, even when that value was
        // a text; a refused run leaves it untouched. Otherwise frequent launches would keep
        // pushing the next run away.
        EXPECT_EQ(Defaults::standard().value("housekeepingLast"), row.due ? QVariant(now) : row.last);
    }
    Defaults::standard().remove("housekeepingLast");
}
