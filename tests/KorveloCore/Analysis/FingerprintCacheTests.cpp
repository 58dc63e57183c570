/*
 * Checks the store that keeps each photo's date and image print in one JSON file per folder. A
 * folder's path is resolved and hashed into the file name, and a photo's name, size and
 * modification second form the key of its entry. In the round trips, computeStack or the test
 * itself makes an Entry, set puts it into a cache object, save writes the file, and a new object
 * reads it back. Photos lie in a temporary folder, but files named by folderCacheURL go under
 * AppPaths::support(). The shared object from folderCache must be released before a later save by
 * another object becomes visible.
 */
#include "KorveloCore/Analysis/FingerprintCache.h"

#include "KorveloCore/Analysis/FeaturePrint.h"
#include "KorveloCore/Photos/Housekeeping.h"
#include "KorveloCore/Support/AppPaths.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

// The expected names were computed apart from the code, by hand:
// printf '%s' "$canonical_path" | sha256sum | cut -c1-16

TEST(FingerprintCache, NamesTheFileAfterTheFolderCanonicalPath)
{
    // The second path cleans to the first, since "DCIM/.." cancels out and "." and the last slash
    // drop away, so both must give one digest. The digest is the first 16 hex digits of the hash
    // over the UTF-8 bytes; another text encoding would change the third row.
    const struct
    {
        const char *name;
        QString folder;
        const char *digest;
    } rows[] = {
        {"plain", QStringLiteral("/srv/KORVELO-TEST-CARD/DCIM/100CANON"), "76695429c1f34e21"},
        {"dots and a trailing slash cleaned away", QStringLiteral("/srv/KORVELO-TEST-CARD/DCIM/../DCIM/./100CANON/"), "76695429c1f34e21"},
        {"non-ASCII as UTF-8", QString::fromUtf8("/srv/Hochzeit M\xc3\xbcller"), "f87ba3b1b2cca5be"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FingerprintCache::folderCacheURL(row.folder).toStdString(),
                  (AppPaths::support() + QStringLiteral("/Fingerprints/") + QLatin1String(row.digest) + QStringLiteral(".json")).toStdString());
    }
}

TEST(FingerprintCache, AnExistingFolderIsNamedByItsResolvedPath)
{
    // The temporary folder has a random name, so no digest could be written down for it. A link to
    // "/" resolves to a path known beforehand, and hashing the link's own text instead would give
    // another name on every run.
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("root"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/"), link));
    // sha256 of "/".
    EXPECT_EQ(FingerprintCache::folderCacheURL(link).toStdString(),
              (AppPaths::support() + QStringLiteral("/Fingerprints/8a5edab282632443.json")).toStdString());
}

namespace {

using Entry = FingerprintCache::Entry;

// Opens with ReadWrite because setFileTime needs an open file and WriteOnly alone would empty it,
// which would change the size in the key. A failed ASSERT leaves this helper but not the calling
// test.
void setModified(const QString &path, qint64 msecsSinceEpoch)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, QTimeZone::utc()), QFileDevice::FileModificationTime));
}

// Builds the print through featurePrint itself, so the bytes carry the form that reading accepts.
// BadInput shows that a print of another kind is refused.
QByteArray printOfColour(const QColor &colour)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(colour);
    return FingerprintCache::featurePrint(picture).value();
}

// A cache file holding one entry under `key`, written as a peer would.
QString writeCache(const QString &folder, const QByteArray &json)
{
    // The file lies outside the test's temporary folder. Its name comes from the folder's path, so
    // tests with different folders do not write over each other's files.
    const QString file = FingerprintCache::folderCacheURL(folder);
    TestFiles::put(file, json);
    return file;
}

class FingerprintCacheTest : public testing::Test
{
protected:
    QString photo(const QString &name, QSize size = {64, 48})
    {
        return ImageFiles::writeJpeg(dir.filePath(name), size);
    }
    // A new folder for each test, removed with the fixture. The rows of one test share it, which
    // is why each row of EdgeCases uses file and folder names of its own.
    QTemporaryDir dir;
};

} // namespace

TEST_F(FingerprintCacheTest, EdgeCases)
{
    const struct
    {
        const char *name;
        // Each case is a function, so an ASSERT that fails inside it ends that case and the loop
        // goes on to the next.
        std::function<void()> check;
    } rows[] = {
        {"one object per open folder, read afresh after release",
         [&] {
             const QString folder = dir.filePath(QStringLiteral("shared"));
             QDir().mkpath(folder);
             const QString jpeg = photo(QStringLiteral("shared/A.JPG"));
             // Holding this pointer keeps the object open. The checks up to the reset depend on
             // it, as without a holder the next call would read the file again.
             auto first = FingerprintCache::folderCache(folder);
             EXPECT_EQ(FingerprintCache::folderCache(folder), first);
             // Another process's save, which the open object does not see.
             FingerprintCache elsewhere(first->url());
             // The entry is saved through a second object on the same file. The photo must stay
             // untouched from here on, since its size and date are part of the key looked up
             // below.
             elsewhere.set(Entry{QDateTime::currentDateTimeUtc(), printOfColour(Qt::red), FingerprintCache::version}, jpeg);
             elsewhere.save();
             // The file now has the entry, yet the shared object was filled before that save and
             // is handed out again as it was.
             EXPECT_EQ(FingerprintCache::folderCache(folder)->entry(jpeg), std::nullopt);
             // Gives up the last holder, so the next folderCache call builds a new object from the
             // file and finds the entry.
             first.reset();
             EXPECT_TRUE(FingerprintCache::folderCache(folder)->entry(jpeg).has_value());
         }},
        {"through a symbolic link and directly: one file",
         [&] {
             // The link stands for a parent of the folder and not for the folder itself, so the
             // whole path has to be resolved and not just its last part.
             const QString real = dir.filePath(QStringLiteral("real/100CANON"));
             QDir().mkpath(real);
             const QString link = dir.filePath(QStringLiteral("link"));
             ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("real")), link));
             EXPECT_EQ(FingerprintCache::folderCacheURL(link + QStringLiteral("/100CANON")), FingerprintCache::folderCacheURL(real));
             // Both returned pointers live until the comparison is done, so equality means one
             // shared object and not an address used twice.
             EXPECT_EQ(FingerprintCache::folderCache(link + QStringLiteral("/100CANON")), FingerprintCache::folderCache(real));
         }},
        {"a last component not made yet: the same file before and after",
         [&] {
             // Neither DCIM nor 101CANON exists at first. The part that exists, the link, is
             // resolved to "card" and the missing rest is appended as text, so making the folders
             // later does not move the cache to another file.
             const QString link = dir.filePath(QStringLiteral("to-card"));
             QDir().mkpath(dir.filePath(QStringLiteral("card")));
             ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("card")), link));
             const QString before = FingerprintCache::folderCacheURL(link + QStringLiteral("/DCIM/101CANON"));
             QDir().mkpath(dir.filePath(QStringLiteral("card/DCIM/101CANON")));
             EXPECT_EQ(FingerprintCache::folderCacheURL(link + QStringLiteral("/DCIM/101CANON")), before);
             // The expected path resolves "card" as well, because the temporary folder may itself
             // lie behind a symbolic link.
             EXPECT_EQ(FingerprintCache::canonicalPath(link + QStringLiteral("/DCIM/101CANON")),
                       QFileInfo(dir.filePath(QStringLiteral("card"))).canonicalFilePath() + QStringLiteral("/DCIM/101CANON"));
         }},
        {"the key keeps whole seconds and the size",
         [&] {
             const QString jpeg = photo(QStringLiteral("K.JPG"));
             const qint64 size = QFileInfo(jpeg).size();
             // 100,200 ms is second 100. The 100,900 ms set next must also give 100, which shows
             // that the fraction is cut off and not rounded; 101,100 ms gives 101.
             setModified(jpeg, 100'200);
             const QString at100 = FingerprintCache::key(jpeg);
             EXPECT_EQ(at100, QStringLiteral("K.JPG|%1|100").arg(size));
             setModified(jpeg, 100'900);
             EXPECT_EQ(FingerprintCache::key(jpeg), at100);
             setModified(jpeg, 101'100);
             EXPECT_EQ(FingerprintCache::key(jpeg), QStringLiteral("K.JPG|%1|101").arg(size));
             QFile file(jpeg);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("x");
             file.close();
             // Appending a byte also moved the modification time. Setting it back leaves the size
             // as the sole difference from the key before.
             setModified(jpeg, 101'100);
             EXPECT_EQ(FingerprintCache::key(jpeg), QStringLiteral("K.JPG|%1|101").arg(size + 1));
             // A file that is not there still has a key, with 0 for both size and time, so asking
             // for it does not fail.
             EXPECT_EQ(FingerprintCache::key(dir.filePath(QStringLiteral("gone.JPG"))), QStringLiteral("gone.JPG|0|0"));
         }},
        {"version 5 or none counts as missing",
         [&] {
             const QString folder = dir.filePath(QStringLiteral("versions"));
             QDir().mkpath(folder);
             const QString five = photo(QStringLiteral("versions/five.JPG"));
             const QString none = photo(QStringLiteral("versions/none.JPG"));
             const QString six = photo(QStringLiteral("versions/six.JPG"));
             // One valid print serves all three entries, so the version alone decides which of
             // them is returned.
             const QString print = QString::fromLatin1(printOfColour(Qt::red).toBase64());
             // The four-argument arg fills all places in one pass, so a percent sign inside a key
             // or print would not be taken for a place. The file must be written before
             // folderCache opens it. The member "other" shows that unknown members do no harm.
             writeCache(folder, QStringLiteral(R"({"%1":{"date":3.5,"print":"%4","version":5},"%2":{"date":3.5,"print":"%4"},"%3":{"date":3.5,"print":"%4","version":6,"other":1}})")
                                    .arg(FingerprintCache::key(five), FingerprintCache::key(none), FingerprintCache::key(six), print)
                                    .toUtf8());
             const auto cache = FingerprintCache::folderCache(folder);
             EXPECT_EQ(cache->entry(five), std::nullopt);
             EXPECT_EQ(cache->entry(none), std::nullopt);
             ASSERT_TRUE(cache->entry(six).has_value());
             // Dates are stored as seconds since the start of 2001 in UTC, so 3.5 reads as
             // 00:00:03.500 on 1 January 2001.
             EXPECT_EQ(cache->entry(six)->date, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 3, 500), QTimeZone::utc()));
         }},
        {"a .mov gets its date and no print, undecoded",
         [&] {
             // JPEG bytes under a video's name: decoding it would give a print.
             const QString movie = photo(QStringLiteral("CLIP.MOV"));
             setModified(movie, 1'750'000'000'000);
             // The callback receives decoded pictures, so a call to it fails the case. The date
             // must then come from the modification time set above, with the print left empty.
             const Entry entry = FingerprintCache::computeStack(movie, [](const QImage &) { ADD_FAILURE() << "decoded"; });
             EXPECT_EQ(entry, (Entry{QDateTime::fromMSecsSinceEpoch(1'750'000'000'000, QTimeZone::utc()), std::nullopt, 6}));
         }},
        {"400 x 300 kept, 2048 x 1365 reduced to 512 x 341",
         [&] {
             QImage small(400, 300, QImage::Format_RGB32);
             small.fill(Qt::blue);
             // A picture whose longest side is already within 512 keeps its size, as enlarging
             // would add no detail.
             EXPECT_EQ(FingerprintCache::downscale(small, 512).size(), QSize(400, 300));
             QImage large(2048, 1365, QImage::Format_ARGB32);
             large.fill(Qt::green);
             const QImage reduced = FingerprintCache::downscale(large, 512);
             // 2048 to 512 is a quarter, and 1365 / 4 = 341.25 becomes 341. The source has an
             // alpha channel, which the reduced copy must not have.
             EXPECT_EQ(reduced.size(), QSize(512, 341));
             EXPECT_FALSE(reduced.hasAlphaChannel());
         }},
        {"no capture date and no readable time: the distant past, no print",
         [&] {
             const Entry entry = FingerprintCache::computeStack(dir.filePath(QStringLiteral("vanished.JPG")));
             EXPECT_EQ(entry, (Entry{FingerprintCache::distantPast(), std::nullopt, 6}));
             // The fallback has to be earlier than any photograph, so that it cannot be mistaken
             // for a real capture date.
             EXPECT_LT(entry.date, QDateTime(QDate(1826, 1, 1), QTime(0, 0), QTimeZone::utc()));
             const QString folder = dir.filePath(QStringLiteral("past"));
             // Made directly on a path inside the temporary folder, so this case leaves nothing
             // under the support folder and shares no object.
             const auto cache = std::make_shared<FingerprintCache>(dir.filePath(QStringLiteral("past.json")));
             // The photo does not exist, so its key is "vanished.JPG|0|0". That is enough to store
             // the entry and find it again through a second object.
             cache->set(entry, dir.filePath(QStringLiteral("vanished.JPG")));
             cache->save();
             // Written as seconds since 2001 like every date.
             EXPECT_EQ(FingerprintCache(cache->url()).entry(dir.filePath(QStringLiteral("vanished.JPG")))->date, FingerprintCache::distantPast());
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        row.check();
    }
}

// Follows one photo from its Exif tags to the finished entry. Without a time zone in the tags, the
// capture time is read as local time, and so the expected QDateTime names no zone.
TEST_F(FingerprintCacheTest, CameraPhotoGetsItsCaptureTimeAndPrint)
{
    const QString jpeg = photo(QStringLiteral("IMG_0001.JPG"), {1200, 800});
    // The sub-second tag holds the digits after the decimal point: "25" means 0.25 s, so 250 ms
    // and not 25 ms.
    ASSERT_TRUE(ImageFiles::exiv2Modify(jpeg, {QStringLiteral("set Exif.Photo.DateTimeOriginal 2026:06:20 14:00:05"),
                                               QStringLiteral("set Exif.Photo.SubSecTimeOriginal 25")}));
    QSize seen;
    const Entry entry = FingerprintCache::computeStack(jpeg, [&](const QImage &preview) { seen = preview.size(); });
    // The callback sees the picture at its full 1200 x 800, not a reduced copy.
    EXPECT_EQ(seen, QSize(1200, 800));
    EXPECT_EQ(entry.date, QDateTime(QDate(2026, 6, 20), QTime(14, 0, 5, 250)));
    ASSERT_TRUE(entry.print.has_value());
    EXPECT_TRUE(FeaturePrint::isPrint(*entry.print));
    // The number is written out here and in other tests, so raising FingerprintCache::version
    // makes them fail until they are changed along with it.
    EXPECT_EQ(entry.version, 6);
}

// Broken or odd input: an empty cache or an entry with its date and no print, never a crash.
TEST_F(FingerprintCacheTest, BadInput)
{
    const QString good = QString::fromLatin1(printOfColour(Qt::red).toBase64());
    const struct
    {
        const char *name;
        QByteArray json;
    } files[] = {
        {"not JSON", "{\"a|1|2\": {\"date\": 1,"},
        {"a list", "[1, 2]"},
        {"an entry without a date", R"({"a|1|2":{"date":1,"version":6},"b|1|2":{"version":6}})"},
        {"a date that is text", R"({"a|1|2":{"date":"1","version":6}})"},
        {"a print that is not Base64", R"({"a|1|2":{"date":1,"print":"%%%","version":6}})"},
        {"a print of another tag", R"({"a|1|2":{"date":1,"print":"QUJDRA==","version":6}})"},
        {"a version that is text", R"({"a|1|2":{"date":1,"version":"6"}})"},
        {"a version with a fraction", R"({"a|1|2":{"date":1,"version":6.5}})"},
    };
    for (const auto &file : files) {
        SCOPED_TRACE(file.name);
        const QString path = dir.filePath(QStringLiteral("bad.json"));
        TestFiles::put(path, file.json);
        // One bad entry discards the whole file: in the third row "a|1|2" is well formed, but
        // "b|1|2" has no date and the result is still empty. Types are not converted, so "6" and
        // 6.5 do not pass as versions.
        EXPECT_TRUE(FingerprintCache::parse(file.json).isEmpty());
    }
    // The well-formed form of the same rows reads.
    EXPECT_EQ(FingerprintCache::parse(QStringLiteral(R"({"a|1|2":{"date":1,"print":"%1","version":6}})").arg(good).toUtf8()).size(), 1);

    // The inner function in the first row is called on the spot: it writes the empty file and
    // returns its path. The second row is a readable JPEG, refused a print for its extreme shape.
    const struct
    {
        const char *name;
        QString photo;
    } photos[] = {
        {"zero bytes", [&] { TestFiles::put(dir.filePath(QStringLiteral("empty.JPG")), {}); return dir.filePath(QStringLiteral("empty.JPG")); }()},
        {"1 x 10,000 pixels", photo(QStringLiteral("thin.JPG"), {1, 10000})},
        {"vanished", dir.filePath(QStringLiteral("vanished.JPG"))},
    };
    for (const auto &row : photos) {
        SCOPED_TRACE(row.name);
        const Entry entry = FingerprintCache::computeStack(row.photo);
        // The date must be valid in each row, even for the vanished file, which falls back to
        // distantPast.
        EXPECT_TRUE(entry.date.isValid());
        EXPECT_EQ(entry.print, std::nullopt);
        EXPECT_EQ(entry.version, 6);
    }
}

TEST_F(FingerprintCacheTest, OpeningWritesTheFolderNoteAndSavingTheEntries)
{
    const QString folder = dir.filePath(QStringLiteral("wedding"));
    QDir().mkpath(folder);
    const QString jpeg = photo(QStringLiteral("wedding/A.JPG"));
    const Entry entry{QDateTime(QDate(2026, 6, 20), QTime(14, 0, 0, 250), QTimeZone::utc()), printOfColour(Qt::red), 6};
    {
        // The block ends the pointer's life, so the last check of this test reads the saved file
        // and not the object that was just filled.
        const auto cache = FingerprintCache::folderCache(folder);
        // The note holding the folder's resolved path is there as soon as the cache is opened,
        // before set or save. The hashed file name alone could not be turned back into a folder.
        EXPECT_EQ(TestFiles::contents(Housekeeping::folderNote(cache->url())), QFileInfo(folder).canonicalFilePath().toUtf8());
        cache->set(entry, jpeg);
        cache->save();
    }
    const QJsonObject stored = QJsonDocument::fromJson(TestFiles::contents(FingerprintCache::folderCacheURL(folder))).object();
    const QJsonObject written = stored.value(FingerprintCache::key(jpeg)).toObject();
    // From 1 January 2001 to 20 June 2026 are 9,301 days, or 803,606,400 s; 14 hours add 50,400 s
    // and the 250 ms stay as .25.
    EXPECT_DOUBLE_EQ(written.value(QLatin1String("date")).toDouble(), 803'656'800.25);
    EXPECT_EQ(written.value(QLatin1String("print")).toString(), QString::fromLatin1(entry.print->toBase64()));
    EXPECT_EQ(written.value(QLatin1String("version")).toInt(), 6);
    EXPECT_EQ(FingerprintCache::folderCache(folder)->entry(jpeg), entry);
}
