#include "KorveloCore/Support/FileHead.h"

#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// A file no longer than the limit is held whole, a longer one by its first bytes; what is
// no readable file has no size.
TEST(FileHead, HoldsTheFirstBytesAndTellsWhetherTheyAreAll)
{
    QTemporaryDir dir;
    TestFiles::put(dir.filePath(QStringLiteral("ten")), "0123456789");
    TestFiles::put(dir.filePath(QStringLiteral("empty")), {});
    const struct
    {
        const char *name;
        QString path;
        qsizetype limit;
        QByteArray bytes;
        qint64 fileSize;
        bool whole;
    } rows[] = {
        {"shorter than the limit", dir.filePath(QStringLiteral("ten")), 64, "0123456789", 10, true},
        {"as long as the limit", dir.filePath(QStringLiteral("ten")), 10, "0123456789", 10, true},
        {"longer than the limit", dir.filePath(QStringLiteral("ten")), 4, "0123", 10, false},
        {"empty", dir.filePath(QStringLiteral("empty")), 64, {}, 0, true},
        {"missing", dir.filePath(QStringLiteral("missing")), 64, {}, -1, false},
        {"a folder", dir.path(), 64, {}, -1, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const FileHead head = FileHead::read(row.path, row.limit);
        EXPECT_EQ(head.bytes, row.bytes);
        EXPECT_EQ(head.fileSize, row.fileSize);
        EXPECT_EQ(head.isWhole(), row.whole);
    }
}

// A thread reads every head into the same buffer, but never over one that is still held.
TEST(FileHead, AHeadStillHeldIsNeverWrittenOver)
{
    QTemporaryDir dir;
    TestFiles::put(dir.filePath(QStringLiteral("a")), "the first file");
    TestFiles::put(dir.filePath(QStringLiteral("b")), "the second");
    TestFiles::put(dir.filePath(QStringLiteral("c")), "a third, the longest of them");
    const FileHead first = FileHead::read(dir.filePath(QStringLiteral("a")), 64);
    const FileHead second = FileHead::read(dir.filePath(QStringLiteral("b")), 64);
    std::optional<FileHead> third = FileHead::read(dir.filePath(QStringLiteral("c")), 64);
    EXPECT_EQ(first.bytes, QByteArray("the first file"));
    EXPECT_EQ(second.bytes, QByteArray("the second"));
    EXPECT_EQ(third->bytes, QByteArray("a third, the longest of them"));
    // Let go, the third's buffer takes the next head, shorter than what it held.
    const char *buffer = third->bytes.constData();
    third.reset();
    const FileHead again = FileHead::read(dir.filePath(QStringLiteral("b")), 64);
    EXPECT_EQ(again.bytes, QByteArray("the second"));
    EXPECT_EQ(again.bytes.constData(), buffer);
    EXPECT_EQ(first.bytes, QByteArray("the first file"));
}
