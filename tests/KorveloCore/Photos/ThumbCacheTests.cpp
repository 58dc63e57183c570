/*
 * Exercises the thumbnail cache on disk: names made from a photo's path, time, size and
 * orientation, the policy for each kind of drive, and trimming by age and total size. The cache
 * folder, the settings and the mount table are shared by the whole process, so the fixture
 * prepares them before each test and resets them afterwards. Tests store through ThumbCache, find
 * the written files with entries() and shift their modification time, which serves as the time of
 * last use. Where no photo time is passed, the cache takes it from the photo file, which must then
 * exist.
 */
#include "KorveloCore/Photos/ThumbCache.h"

#include "KorveloCore/Support/AppPaths.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/Volumes.h"

#include "tests/support/ImageFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include "tests/support/FakeMount.h"

#include <gtest/gtest.h>

namespace {

QImage picture(QColor colour = Qt::darkCyan)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

void setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    // ReadWrite keeps the content, whereas WriteOnly alone would empty the file. A failed ASSERT
    // here leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// Photos in a folder of their own, on a "local" and a "network" drive of a fake mount
// table, with the policy "all" unless a test says otherwise.
class ThumbCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The canonical path resolves links in the temporary folder, so photo paths and the fake
        // mount point are spelled the same way.
        local = QDir(dir.path()).canonicalPath() + QStringLiteral("/local");
        nas = QDir(dir.path()).canonicalPath() + QStringLiteral("/nas");
        QDir().mkpath(local);
        QDir().mkpath(nas);
        // The nas mount lies below "/", so both mounts match a photo on it and the more specific
        // one has to win. The local folder has no mount of its own and falls to "/".
        Volumes::shared().setFakeMounts({fakeMount("/", "ext4"), fakeMount(nas, "nfs4")});
        // Without this the policy would be Network, and photos in the local folder would not be
        // stored.
        Defaults::standard().setValue("thumbCachePolicy", "all");
        // Tests count the files in the cache, so each has to start from an empty one.
        ThumbCache::clear();
    }
    void TearDown() override
    {
        // TearDown also runs after a failed ASSERT, so neither the fake mounts nor a changed
        // setting reach the next test.
        Volumes::shared().useRealMounts();
        Defaults::standard().remove("thumbCachePolicy");
        Defaults::standard().remove("thumbCacheLimitGB");
        ThumbCache::clear();
    }

    QString photo(const QString &folder, const QString &name)
    {
        const QString path = folder + QLatin1Char('/') + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // The content need not be an image, because store() is handed the picture separately; the
        // file is there for its path and its modification time.
        file.write("photo");
        return path;
    }

    QTemporaryDir dir;
    QString local, nas;
};

} // namespace

// The expected names were computed apart from the code, by hand:
// printf '%s' "$text" | sha256sum, the photo's path giving 20 digits, "seconds|size|display"
// 12.
TEST_F(ThumbCacheTest, FileNamesFollowPathTimeSizeAndOrientation)
{
    // The extra 900 ms must not reach the name, which holds whole seconds. Adding another 50 ms
    // below therefore still gives the same name.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC).addMSecs(900);
    const struct
    {
        const char *name;
        QString photo;
        // Passed explicitly, so the photos in this table need not exist. The last row's -1500 ms
        // must become -1 second; rounding down would give -2 and another name.
        QDateTime modified;
        int maxPixel;
        std::optional<int> display;
        // The folder is the first two digits of the path's part. Rows for the same photo share
        // that part and differ only after the dash.
        const char *file;
    } rows[] = {
        {"plain", QStringLiteral("/srv/KORVELO-TEST/IMG_0001.JPG"), when, 400, std::nullopt,
         "24/246e41de9b3524e3e15e-5b0c86c39b02.jpg"},
        {"another size and orientation", QStringLiteral("/srv/KORVELO-TEST/IMG_0001.JPG"), when, 800, 6,
         "24/246e41de9b3524e3e15e-6e3c75dc3876.jpg"},
        {"non-ASCII path as UTF-8", QString::fromUtf8("/srv/KORVELO-TEST/Hochzeit M\xc3\xbcller/IMG_0002.JPG"), when, 400,
         std::nullopt, "0b/0b9b767894425b6c574f-5b0c86c39b02.jpg"},
        {"seconds before 1970 truncated toward zero", QStringLiteral("/srv/KORVELO-TEST/IMG_0001.JPG"),
         QDateTime::fromMSecsSinceEpoch(-1500, Qt::UTC), 400, std::nullopt, "24/246e41de9b3524e3e15e-f6a9c8ba810e.jpg"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(ThumbCache::store(picture(), row.photo, row.modified, row.maxPixel, row.display));
        const QString expected = AppPaths::support() + "/Thumbnails/" + QLatin1String(row.file);
        EXPECT_TRUE(QFile::exists(expected)) << expected.toStdString();
        EXPECT_TRUE(ThumbCache::has(row.photo, row.modified, row.maxPixel, row.display));
    }
    // One file for each row shows that no two variants overwrote each other.
    EXPECT_EQ(ThumbCache::size().files, qint64(std::size(rows)));

    const QString path = QStringLiteral("/srv/KORVELO-TEST/IMG_0001.JPG");
    // The same second: found again.
    EXPECT_FALSE(ThumbCache::load(path, when.addMSecs(50), 400, std::nullopt).isNull());
    // Another second, size or orientation: a miss.
    EXPECT_TRUE(ThumbCache::load(path, when.addSecs(1), 400, std::nullopt).isNull());
    // Sizes have to match exactly: a stored thumbnail of another size is not offered instead.
    EXPECT_FALSE(ThumbCache::has(path, when, 1600, std::nullopt));
    EXPECT_FALSE(ThumbCache::has(path, when, 400, 3));
}

TEST_F(ThumbCacheTest, PictureComesBackAsStored)
{
    const QString path = photo(local, "a.jpg");
    ASSERT_TRUE(ThumbCache::store(picture(Qt::darkCyan), path, std::nullopt, 400, std::nullopt));
    const QImage back = ThumbCache::load(path, std::nullopt, 400, std::nullopt);
    // Has to hold before a pixel is read, since a miss comes back as a null image with no pixels.
    ASSERT_EQ(back.size(), QSize(40, 30));
    const QColor c = back.pixelColor(20, 15);
    // JPEG is lossy, so the colour may be off by a few steps.
    EXPECT_NEAR(c.green(), QColor(Qt::darkCyan).green(), 8);
    EXPECT_NEAR(c.red(), 0, 8);
    // A second store replaces the first.
    ASSERT_TRUE(ThumbCache::store(picture(Qt::yellow), path, std::nullopt, 400, std::nullopt));
    // Dark cyan has no red and yellow has full red, so a high value can only come from the second
    // picture.
    EXPECT_GT(ThumbCache::load(path, std::nullopt, 400, std::nullopt).pixelColor(20, 15).red(), 200);
    EXPECT_EQ(ThumbCache::size().files, 1);
}

TEST_F(ThumbCacheTest, NoModificationTimeMeansNothing)
{
    // No file exists at this path, so there is no modification time to build a name from, and each
    // call has to give up.
    const QString missing = local + "/gone.jpg";
    EXPECT_FALSE(ThumbCache::store(picture(), missing, std::nullopt, 400, std::nullopt));
    EXPECT_FALSE(ThumbCache::has(missing, std::nullopt, 400, std::nullopt));
    EXPECT_TRUE(ThumbCache::load(missing, std::nullopt, 400, std::nullopt).isNull());
    // A refused store must not even create the folder. This also relies on clear() in SetUp having
    // removed it.
    EXPECT_FALSE(QDir(ThumbCache::folder()).exists());
}

TEST_F(ThumbCacheTest, ForgetRemovesEveryVariantOfOnePhoto)
{
    const QString a = photo(local, "a.jpg"), b = photo(local, "b.jpg");
    ASSERT_TRUE(ThumbCache::store(picture(), a, std::nullopt, 400, std::nullopt));
    ASSERT_TRUE(ThumbCache::store(picture(), a, std::nullopt, 800, std::nullopt));
    ASSERT_TRUE(ThumbCache::store(picture(), a, std::nullopt, 400, 6));
    ASSERT_TRUE(ThumbCache::store(picture(), b, std::nullopt, 400, std::nullopt));
    EXPECT_EQ(ThumbCache::size().files, 4);
    // The variants of a share the part of the name made from its path, so they can be found
    // without knowing their sizes or orientations. Three of the four files go.
    ThumbCache::forget(a);
    EXPECT_EQ(ThumbCache::size().files, 1);
    EXPECT_TRUE(ThumbCache::has(b, std::nullopt, 400, std::nullopt));
}

TEST_F(ThumbCacheTest, ChangedPhotoMissesAndTheOldFileStays)
{
    const QString path = photo(local, "a.jpg");
    // The two times must differ by whole seconds, because smaller differences do not change the
    // name.
    setModified(path, QDateTime::currentDateTimeUtc().addSecs(-100));
    ASSERT_TRUE(ThumbCache::store(picture(), path, std::nullopt, 400, std::nullopt));
    setModified(path, QDateTime::currentDateTimeUtc());
    EXPECT_TRUE(ThumbCache::load(path, std::nullopt, 400, std::nullopt).isNull());
    // The old thumbnail stays under its former name, where a lookup with the new time does not
    // reach it.
    EXPECT_EQ(ThumbCache::size().files, 1);
}

TEST_F(ThumbCacheTest, PolicyDecidesWhichDrives)
{
    const QString onDisk = photo(local, "a.jpg"), onNas = photo(nas, "b.jpg");
    EXPECT_EQ(ThumbCache::volume(onNas), nas);
    EXPECT_EQ(ThumbCache::volume(onDisk), "/");
    EXPECT_TRUE(ThumbCache::isNetwork(onNas));
    EXPECT_FALSE(ThumbCache::isNetwork(onDisk));

    // With no setting, only photos on network drives are stored.
    Defaults::standard().remove("thumbCachePolicy");
    EXPECT_EQ(ThumbCache::policy(), ThumbCache::Policy::Network);
    EXPECT_TRUE(ThumbCache::store(picture(), onNas, std::nullopt, 400, std::nullopt));
    EXPECT_FALSE(ThumbCache::store(picture(), onDisk, std::nullopt, 400, std::nullopt));

    Defaults::standard().setValue("thumbCachePolicy", "all");
    EXPECT_TRUE(ThumbCache::store(picture(), onDisk, std::nullopt, 400, std::nullopt));

    Defaults::standard().setValue("thumbCachePolicy", "off");
    // Asks for 800 because the 400 variant was stored above; this one would have to be newly
    // written.
    EXPECT_FALSE(ThumbCache::store(picture(), onNas, std::nullopt, 800, std::nullopt));
    // The file is still on disk, as has() shows next, but load() obeys the policy and gives
    // nothing.
    EXPECT_TRUE(ThumbCache::load(onNas, std::nullopt, 400, std::nullopt).isNull());
    EXPECT_TRUE(ThumbCache::has(onNas, std::nullopt, 400, std::nullopt)); // the disk still answers

    // An empty text, an unknown word and a number all fall back to Network, not to off.
    for (const QVariant &value : {QVariant(""), QVariant("everything"), QVariant(3)}) {
        Defaults::standard().setValue("thumbCachePolicy", value);
        EXPECT_EQ(ThumbCache::policy(), ThumbCache::Policy::Network);
    }
    EXPECT_EQ(ThumbCache::toString(ThumbCache::policies().at(1)), "all");
}

TEST_F(ThumbCacheTest, LimitSetting)
{
    EXPECT_EQ(ThumbCache::limitGB(), 10);
    // Zero and negative limits are refused, and so is the text "25": only a positive number
    // counts, otherwise the limit is 10.
    for (const QVariant &value : {QVariant(0), QVariant(-3), QVariant("25")}) {
        Defaults::standard().setValue("thumbCacheLimitGB", value);
        EXPECT_EQ(ThumbCache::limitGB(), 10);
    }
    Defaults::standard().setValue("thumbCacheLimitGB", 25);
    EXPECT_EQ(ThumbCache::limitGB(), 25);
}

TEST_F(ThumbCacheTest, TrimDropsLeastRecentlyUsedFirst)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList files;
    for (int i = 0; i < 5; ++i) {
        const QString path = photo(local, QStringLiteral("p%1.jpg").arg(i));
        ASSERT_TRUE(ThumbCache::store(picture(), path, std::nullopt, 400, std::nullopt));
        files.append(ThumbCache::entries().last().path);
    }
    // Ages 50, 40, 31, 29 and 1 days.
    const QList<int> ages{50, 40, 31, 29, 1};
    QList<ThumbCache::Entry> all = ThumbCache::entries();
    ASSERT_EQ(all.size(), 5);
    // Ages follow the order of entries(), so it does not matter which photo gets which age. The
    // list was taken before, and its paths stay valid because only the times change.
    for (int i = 0; i < 5; ++i)
        setModified(all[i].path, now.addDays(-ages[i]));
    const ThumbCache::Totals before = ThumbCache::size();

    // The limit is one byte above the total and no age is given, so nothing has to go.
    EXPECT_EQ(ThumbCache::trim(before.bytes + 1, std::nullopt, now), ThumbCache::Totals());
    // The age is in seconds. Thirty days drop the files aged 50, 40 and 31 days and keep those of
    // 29 and 1, although the total is within the limit.
    const auto byAge = ThumbCache::trim(before.bytes + 1, 30 * 86'400, now);
    EXPECT_EQ(byAge.files, 3);
    EXPECT_EQ(ThumbCache::size().files, 2);
    for (const ThumbCache::Entry &left : ThumbCache::entries())
        EXPECT_LE(left.used.daysTo(now), 29);

    // Down to the limit: only the oldest goes.
    const qint64 oneFile = ThumbCache::entries().first().bytes;
    // One byte under the total of the two files left, so removing the 29-day-old one is enough and
    // the newest stays.
    const auto bySize = ThumbCache::trim(ThumbCache::size().bytes - 1, std::nullopt, now);
    EXPECT_EQ(bySize.files, 1);
    // A loose bound, since the file that went need not be the one measured.
    EXPECT_GE(bySize.bytes, oneFile / 2);
    EXPECT_EQ(ThumbCache::entries().first().used.daysTo(now), 1);
}

TEST_F(ThumbCacheTest, HiddenTemporariesAreNeitherCountedNorTrimmed)
{
    const QString path = photo(local, "a.jpg");
    ASSERT_TRUE(ThumbCache::store(picture(), path, std::nullopt, 400, std::nullopt));
    // The leftover goes beside a real thumbnail, where a scan of the cache would come across it.
    const QString subFolder = QFileInfo(ThumbCache::entries().first().path).path();
    QFile leftover(subFolder + "/.0b1c2d3e-crash.jpg");
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write(QByteArray(5000, 'x'));
    leftover.close();
    EXPECT_EQ(ThumbCache::size().files, 1);
    // A limit of 0 makes every counted file go, so whatever survives was not seen by the trim.
    ThumbCache::trim(0, std::nullopt, QDateTime::currentDateTimeUtc());
    EXPECT_EQ(ThumbCache::size().files, 0);
    EXPECT_TRUE(leftover.exists());
}

TEST_F(ThumbCacheTest, AFileThatWontGoStillLowersTheTotal)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ThumbCache::store(picture(), photo(local, QStringLiteral("p%1.jpg").arg(i)), std::nullopt, 400,
                                      std::nullopt));
    const QList<ThumbCache::Entry> all = ThumbCache::entries();
    // Gives ages of 10, 9 and 8 days, which makes the first entry the one trim() tries first.
    for (int i = 0; i < 3; ++i)
        setModified(all[i].path, now.addDays(-10 + i));
    const QString stuck = all.first().path;
    // The immutable attribute stops even the owner from deleting the file, but setting it needs
    // privileges and support from the file system. Any result other than 0, including a chattr
    // that cannot be started, skips the test.
    if (QProcess::execute("chattr", {"+i", stuck}) != 0)
        GTEST_SKIP() << "chattr +i is refused on this file system, so no removal can be made to fail";
    const ThumbCache::Totals removed = ThumbCache::trim(ThumbCache::size().bytes - 1, std::nullopt, now);
    // Has to come before the checks and TearDown, or clear() and the removal of the temporary
    // folder could not delete the file.
    QProcess::execute("chattr", {"-i", stuck});
    // The oldest would not go; its size still counts as freed for the total, so the
    // newer files stay.
    EXPECT_EQ(removed, ThumbCache::Totals());
    EXPECT_EQ(ThumbCache::size().files, 3);
}

TEST_F(ThumbCacheTest, UseMarksAHitAtMostOnceADay)
{
    const QString path = photo(local, "a.jpg");
    ASSERT_TRUE(ThumbCache::store(picture(), path, std::nullopt, 400, std::nullopt));
    const QString file = ThumbCache::entries().first().path;
    const QDateTime now = QDateTime::currentDateTimeUtc();

    // A last use 23 hours ago is recent enough, so load() leaves the time alone and a thumbnail in
    // constant use is not touched at each hit.
    setModified(file, now.addSecs(-23 * 3600));
    ASSERT_FALSE(ThumbCache::load(path, std::nullopt, 400, std::nullopt).isNull());
    EXPECT_NEAR(QFileInfo(file).lastModified().secsTo(now), 23 * 3600, 60);

    // After 25 hours the day is over, and the hit moves the time to the present, which keeps the
    // file from being trimmed as old.
    setModified(file, now.addSecs(-25 * 3600));
    ASSERT_FALSE(ThumbCache::load(path, std::nullopt, 400, std::nullopt).isNull());
    // Compared with a fresh clock reading, because the mark was set after now was taken.
    EXPECT_LT(std::abs(QFileInfo(file).lastModified().secsTo(QDateTime::currentDateTimeUtc())), 60);
}

TEST_F(ThumbCacheTest, FileCutShortReadsAsAMiss)
{
    const QString path = photo(local, "a.jpg");
    ASSERT_TRUE(ThumbCache::store(picture(), path, std::nullopt, 400, std::nullopt));
    const QString file = ThumbCache::entries().first().path;
    QFile cut(file);
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    // The name still matches, so only reading the content can show that half of it is gone.
    ASSERT_TRUE(cut.resize(cut.size() / 2));
    cut.close();
    EXPECT_TRUE(ThumbCache::load(path, std::nullopt, 400, std::nullopt).isNull());
}
