/*
 * Fills a temporary folder with two regular files, a folder, a link to each kind and a named pipe,
 * reads it once with FolderListing::read, and compares the two kind flags of each entry with a
 * table.
 */
#include "KorveloCore/Photos/FolderListing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

// The listing tells folders and regular files by the entries themselves: a link is
// neither, whatever it points to, so that its target is examined by whoever follows it.
TEST(FolderListing, KindsAreTheEntriesOwn)
{
    QTemporaryDir dir;
    QFile(dir.filePath("photo.JPG")).open(QIODevice::WriteOnly);
    QFile(dir.filePath("caf\u00e9.CR3")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.jpg"));
    const QByteArray root = QFile::encodeName(dir.path()) + '/';
    // The relative target resolves from the link's own folder, so this link does lead to a real
    // photo; a listing that followed links would report isFile as true here.
    ASSERT_EQ(::symlink("photo.JPG", root + "link.JPG"), 0);
    ASSERT_EQ(::symlink("folder.jpg", root + "link-to-folder"), 0);
    ASSERT_EQ(::mkfifo(root + "pipe.jpg", 0600), 0);

    const struct
    {
        const char *name;
        bool isFolder;
        bool isFile;
    } rows[] = {
        {"photo.JPG", false, true},     {"caf\u00e9.CR3", false, true}, {"folder.jpg", true, false},
        {"link.JPG", false, false},     {"link-to-folder", false, false}, {"pipe.jpg", false, false},
    };
    const std::optional<QList<FolderListing::Item>> items = FolderListing::read(dir.path());
    ASSERT_TRUE(items.has_value());
    // The count rules out extra entries such as "." and "..", which the lookup by name below would
    // not notice. The lookup leaves the order of the listing open.
    ASSERT_EQ(items->size(), qsizetype(std::size(rows)));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto item = std::find_if(items->cbegin(), items->cend(),
                                       [&](const FolderListing::Item &each) { return each.name == QString::fromUtf8(row.name); });
        ASSERT_NE(item, items->cend());
        EXPECT_EQ(item->isFolder, row.isFolder);
        EXPECT_EQ(item->isFile, row.isFile);
    }
}
