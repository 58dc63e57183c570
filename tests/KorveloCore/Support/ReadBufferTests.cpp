#include "KorveloCore/Support/ReadBuffer.h"

#include "tests/support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

struct OpenFile
{
    explicit OpenFile(const QString &path) : fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile() { ::close(fd); }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;
    int fd;
};

// Two open files of 100 bytes, one of 'a's and one of 'b's.
struct TwoFiles
{
    static QString made(const QTemporaryDir &dir, const char *name)
    {
        const QString path = dir.filePath(QLatin1String(name));
        TestFiles::put(path, QByteArray(100, name[0]));
        return path;
    }

    QTemporaryDir dir;
    OpenFile a{made(dir, "a")};
    OpenFile b{made(dir, "b")};
};

} // namespace

// One buffer serves read after read, each giving exactly the file's bytes asked for, never
// what an earlier, longer read left in the buffer.
TEST(ReadBuffer, EachReadGivesItsOwnBytesInTheSameBuffer)
{
    QTemporaryDir dir;
    TestFiles::put(dir.filePath(QStringLiteral("long")), "abcdefghijklmnopqrstuvwxyz");
    TestFiles::put(dir.filePath(QStringLiteral("short")), "0123456789");
    const OpenFile longFile(dir.filePath(QStringLiteral("long")));
    const OpenFile shortFile(dir.filePath(QStringLiteral("short")));
    const struct
    {
        const char *name;
        int fd;
        qint64 offset;
        qsizetype size;
        QByteArray bytes;
    } rows[] = {
        {"the head of a file", longFile.fd, 0, 20, "abcdefghijklmnopqrst"},
        {"another file's, shorter", shortFile.fd, 0, 4, "0123"},
        {"from an offset", longFile.fd, 20, 4, "uvwx"},
        {"cut short by the file's end", shortFile.fd, 6, 20, "6789"},
        {"past the end", shortFile.fd, 40, 4, ""},
        {"no readable file", -1, 0, 8, ""},
    };
    ReadBuffer buffer(64);
    const char *first = nullptr;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray bytes = buffer.read(row.fd, row.offset, row.size);
        EXPECT_EQ(bytes, row.bytes);
        if (bytes.isEmpty())
            continue;
        if (first == nullptr)
            first = bytes.constData();
        EXPECT_EQ(bytes.constData(), first) << "the buffer is read into again";
    }
}

// A read still held is never written over; one beyond what is kept is let go after it.
TEST(ReadBuffer, KeepsNoBytesSomeoneHoldsNorMoreThanItsLimit)
{
    const TwoFiles files;
    const OpenFile &a = files.a;
    const OpenFile &b = files.b;
    ReadBuffer buffer(32);
    const QByteArray held = buffer.read(a.fd, 0, 16);
    const QByteArray next = buffer.read(b.fd, 0, 16);
    EXPECT_EQ(held, QByteArray(16, 'a'));
    EXPECT_EQ(next, QByteArray(16, 'b'));
    EXPECT_NE(held.constData(), next.constData());

    const qsizetype large = buffer.read(a.fd, 0, 100).capacity();
    ASSERT_GE(large, 100);
    const QByteArray small = buffer.read(b.fd, 0, 8);
    EXPECT_EQ(small, QByteArray(8, 'b'));
    EXPECT_LT(small.capacity(), large) << "the large read's buffer was let go";
}

// Read in place, the bytes are the buffer itself: changed where they lie, read into again
// by the next read, and never written over while an earlier read's holder keeps them.
TEST(ReadBuffer, ReadInPlaceHandsOutTheBufferItself)
{
    const TwoFiles files;
    const OpenFile &a = files.a;
    const OpenFile &b = files.b;
    ReadBuffer buffer(0);
    const QByteArray held = buffer.read(a.fd, 0, 16);
    QByteArray &own = buffer.readInPlace(b.fd, 0, 100);
    own[0] = 'x';
    EXPECT_EQ(held, QByteArray(16, 'a'));
    EXPECT_EQ(own, 'x' + QByteArray(99, 'b'));
    const char *first = own.constData();
    EXPECT_EQ(buffer.readInPlace(a.fd, 0, 100), QByteArray(100, 'a'));
    EXPECT_EQ(buffer.readInPlace(a.fd, 0, 100).constData(), first) << "kept whatever its size";
}
