/*
 * Checks how a hand-made order of photo paths is kept on disk, as one JSON file per key. The tests
 * fix the file's name and folder, the exact bytes written, and that a file of the wrong shape
 * reads as an empty list.
 */
#include "Korvelo/ContactSheet/Library/Arrangements.h"

#include "KorveloCore/Support/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The file is closed, and so flushed, when the helper returns. A failed ASSERT leaves only this
// helper, not the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(Arrangements, FileIsNamedByTheKeysHashInTheSupportFolder)
{
    // The names are lower-case hex without padding, so their length varies. A change to the hash
    // would leave arrangements already saved under names that are no longer looked up.
    EXPECT_EQ(QFileInfo(Arrangements::file("abc")).fileName(), "b873285.json");
    EXPECT_EQ(QFileInfo(Arrangements::file("")).fileName(), "1505.json");
    EXPECT_EQ(QFileInfo(Arrangements::file("abc")).absolutePath(), AppPaths::support() + "/Arrangements");
    EXPECT_TRUE(QFileInfo(AppPaths::support() + "/Arrangements").isDir()) << "made on demand";
}

TEST(Arrangements, SavesCompactJsonWithEscapedSlashesAndReadsItBack)
{
    const QStringList paths{"/Volumes/Card/IMG_2.CR3", "/Volumes/Card/Été 1.jpg"};
    EXPECT_EQ(Arrangements::encode({"/a/b.jpg", "c"}), R"(["\/a\/b.jpg","c"])");
    Arrangements::save("/Volumes/Card", paths);
    EXPECT_EQ(Arrangements::read("/Volumes/Card"), paths);
}

TEST(Arrangements, AnythingButAnArrayOfStringsReadsAsNoArrangement)
{
    EXPECT_TRUE(Arrangements::read("/never/saved").isEmpty());
    // One wrong element spoils the whole list: ["a",2] does not read as just "a".
    const QList<QByteArray> damaged{"{\"a\":1}", "[\"a\",2]", "[\"a\"", ""};
    for (const QByteArray &bytes : damaged) {
        writeFile(Arrangements::file("/damaged"), bytes);
        EXPECT_TRUE(Arrangements::read("/damaged").isEmpty()) << bytes.constData();
    }
    writeFile(Arrangements::file("/spaced"), "[ \"/a\" , \"/b\" ]\n");
    EXPECT_EQ(Arrangements::read("/spaced"), (QStringList{"/a", "/b"}));
}
