/*
 * Checks the store of words found in photos, one JSON file per folder under a given root. A
 * FolderWords object takes words with set, writes them with save, and a new object made for the
 * same folder and root reads them back. Stored words count while the photo's size and date still
 * fit, and a photo without text is told apart from one that was not examined. The folder's path is
 * hashed into the file name, which keeps equal photo names in different folders separate.
 */
#include "KorveloCore/Analysis/FolderWords.h"

#include "tests/support/TestFiles.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The expected name was computed apart from the code, by hand:
// printf '%s' "/srv/KORVELO-TEST-CARD/DCIM/100CANON" | sha256sum | cut -c1-24
TEST(FolderWords, NamesTheFileAfterTheCleanedFolderPath)
{
    // The slash at the end is dropped before hashing, so both spellings lead to one file.
    for (const QString &folder : {QStringLiteral("/srv/KORVELO-TEST-CARD/DCIM/100CANON"),
                                  QStringLiteral("/srv/KORVELO-TEST-CARD/DCIM/100CANON/")})
        EXPECT_EQ(FolderWords::fileFor(folder, "/words"), "/words/76695429c1f34e219cfb6524.json");
}

namespace {

// A folder of photos and a words root of their own, both real folders.
class FolderWordsTest : public testing::Test
{
protected:
    // The bytes need not be a picture, as these tests depend on the file's size and date. The
    // default text is 4 bytes long.
    QString photo(const QString &name, const QByteArray &bytes = "jpeg")
    {
        const QString path = photos.filePath(name);
        TestFiles::put(path, bytes);
        return path;
    }
    static void moveDate(const QString &path, qint64 milliseconds)
    {
        // ReadWrite keeps the content, so the date moves and the size does not. The shift is
        // relative to the date the file has now.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
        ASSERT_TRUE(file.setFileTime(modified.addMSecs(milliseconds), QFileDevice::FileModificationTime));
    }
    // What a fresh cache, as the next search makes it, has for `path`.
    std::optional<QStringList> nextSearchFinds(const QString &path) const
    {
        // A new object has to read the file, so words that were set but not saved would not be
        // found here.
        return FolderWords(photos.path(), root.path()).words(path);
    }

    QTemporaryDir photos;
    QTemporaryDir root;
};

} // namespace

TEST_F(FolderWordsTest, StoredWordsLastWhileTheFileKeepsItsSizeAndDate)
{
    // Half a second may pass without loss, while two seconds make the words stale. The last row
    // grows the file from 4 to 13 bytes.
    const struct
    {
        const char *change;
        std::function<void(const QString &path)> make;
        bool kept;
    } rows[] = {
        {"untouched", [](const QString &) {}, true},
        {"date moved half a second", [](const QString &path) { moveDate(path, 500); }, true},
        {"date moved two seconds", [](const QString &path) { moveDate(path, 2000); }, false},
        {"size changed", [](const QString &path) { TestFiles::put(path, "a longer jpeg"); }, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.change);
        // Writes the photo again for each row, so a size or date changed by the row before does
        // not carry over.
        const QString path = photo("IMG_1.JPG");
        FolderWords words(photos.path(), root.path());
        words.set(path, {"Welcome", "EXIT"});
        words.save();
        row.make(path);
        EXPECT_EQ(nextSearchFinds(path), row.kept ? std::optional<QStringList>({"Welcome", "EXIT"}) : std::nullopt);
    }
}

TEST_F(FolderWordsTest, APhotoWithoutTextIsKnownAndOthersAreNot)
{
    const QString blank = photo("IMG_1.JPG");
    const QString never = photo("IMG_2.JPG");
    FolderWords words(photos.path(), root.path());
    words.set(blank, {});
    words.save();
    // An empty list means examined and without text, while nullopt means not known. Mixing them up
    // would have blank photos examined again at each search.
    EXPECT_EQ(nextSearchFinds(blank), QStringList{});
    EXPECT_EQ(nextSearchFinds(never), std::nullopt);
    EXPECT_EQ(nextSearchFinds(photos.filePath("renamed.JPG")), std::nullopt);
}

TEST_F(FolderWordsTest, FoldersNeverShareWordsEvenForTheSameFileName)
{
    QTemporaryDir other;
    const QString here = photo("IMG_1.JPG");
    // Same file name, same 4 bytes and the same root: what keeps the two apart is the folder path.
    const QString there = other.filePath("IMG_1.JPG");
    TestFiles::put(there, "jpeg");
    FolderWords words(photos.path(), root.path());
    words.set(here, {"Welcome"});
    words.save();
    EXPECT_EQ(FolderWords(other.path(), root.path()).words(there), std::nullopt);
}

TEST_F(FolderWordsTest, ADamagedFileIsIgnoredWholeAndReplacedByTheNextSave)
{
    const QString path = photo("IMG_1.JPG");
    const QString file = FolderWords::fileFor(photos.path(), root.path());
    // The size of 4 matches the photo, so the missing date is the one reason to refuse this entry.
    TestFiles::put(file, R"({"IMG_1.JPG": {"size": 4, "text": ["Welcome"]}})");
    FolderWords words(photos.path(), root.path());
    EXPECT_EQ(words.words(path), std::nullopt) << "an entry without its date";
    words.set(path, {"Hello"});
    words.save();
    // The save after the damaged read has replaced the file, and a new object can read it.
    EXPECT_EQ(nextSearchFinds(path), QStringList{"Hello"});
}
