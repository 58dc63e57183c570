/*
 * Builds small MP4 files box by box and checks what the box walker and the sample reader make of
 * them, whole or damaged. Expected values are worked out from the same bytes that go into the
 * file, so offsets in the sample tables and in the expectations have to agree. The tests with huge
 * counts write only the moov and then stretch the file with a resize, which costs almost no disk
 * space. The last test runs the motion readers in a child process under a memory cap, because that
 * cap can't be lifted afterwards.
 */
#include "KorveloCore/Media360/MP4Boxes.h"

#include "KorveloCore/Media360/DJI360.h"
#include "KorveloCore/Media360/GoPro360.h"
#include "tests/KorveloCore/Media360/OffMainThread.h"
#include "tests/support/MovieBoxes.h"
#include "tests/support/SampleTables.h"
#include "tests/support/TestFiles.h"

#include <glm/mat3x3.hpp>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sys/resource.h>

namespace {

using MovieBoxes::bigEndian;
using MovieBoxes::box;
using namespace SampleTables;

// 256 bytes counting up, as the payload of the file's first box: byte i lies at offset 8 + i.
QByteArray data()
{
    // Each byte value occurs once, so a sample read from a wrong offset can't match by chance.
    QByteArray bytes(256, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i);
    return bytes;
}

// A box header is a 4-byte size and a 4-byte type. This holds only while the mdat is written first
// in the file.
constexpr quint64 at = 8; // where the data starts in the file

} // namespace

TEST(MP4Boxes, SamplesOfTheMatchingTrack)
{
    // How the moov states its size: in the usual 32 bits, as 0 for "up to the end of the file", or
    // as 1 with a 64-bit size after the type.
    enum class Moov { plain, toEnd, large };
    struct Row
    {
        const char *name;
        QByteArray traks;
        QList<std::pair<int, int>> expected; // (start in the data, size)
        QByteArrayView format = "gpmd";
        qsizetype limit = std::numeric_limits<qsizetype>::max();
        Moov moov = Moov::plain;
    };
    // Three samples a chunk, but five in all, so the second chunk ends after two: starts 0, 24,
    // 48, then 100, 124.
    const QByteArray fixed24 = stsd("gpmd") + stsz(24, 5) + stsc({{1, 3}}) + offsets("stco", {at, at + 100});
    // Each stsc pair is a first chunk, counted from 1, and its samples per chunk, which holds
    // until the next pair. Chunks 1 and 2 take two samples, 3 and 4 one; the second chunk starts
    // at 20 with 3 bytes, so its next sample is at 23.
    const QByteArray listed = stsd("gpmd") + stsz(0, 6, {1, 2, 3, 4, 5, 6}) + stsc({{1, 2}, {3, 1}})
                              + offsets("stco", {at, at + 20, at + 40, at + 60});
    // Rules the rows pin down: stco wins over co64 even when it comes later in the track; the
    // first usable track is the only one read, and an empty stsc doesn't make it unusable while a
    // lacking stsz does; a count of 100 with two sizes listed yields two samples; a sample
    // reaching past the file's end is left out, but the chunks after it are still read.
    const Row rows[] = {
        {"fixed size back to back", trak(fixed24), {{0, 24}, {24, 24}, {48, 24}, {100, 24}, {124, 24}}},
        {"chunks of 2, 2, 1, 1", trak(listed), {{0, 1}, {1, 2}, {20, 3}, {23, 4}, {40, 5}, {60, 6}}},
        {"an empty chunk", trak(stsd("gpmd") + stsz(4, 2) + stsc({{1, 1}, {2, 0}, {3, 1}}) + offsets("stco", {at, at + 20, at + 40})),
         {{0, 4}, {40, 4}}},
        {"co64 without stco", trak(stsd("gpmd") + stsz(2, 1) + stsc({{1, 1}}) + offsets("co64", {at + 10})), {{10, 2}}},
        {"stco before co64", trak(stsd("gpmd") + stsz(2, 1) + stsc({{1, 1}}) + offsets("co64", {at + 30}) + offsets("stco", {at + 10})),
         {{10, 2}}},
        {"limit of one", trak(fixed24), {{0, 24}}, "gpmd", 1},
        {"letter case", trak(fixed24), {}, "GPMD"},
        {"first of two tracks", trak(stsd("gpmd") + stsz(2, 1) + stsc({}) + offsets("stco", {at})) + trak(fixed24), {{0, 2}}},
        {"a track without stsz is passed over",
         trak(stsd("gpmd") + stsc({{1, 1}}) + offsets("stco", {at})) + trak(stsd("gpmd") + stsz(3, 1) + stsc({{1, 1}}) + offsets("stco", {at + 5})),
         {{5, 3}}},
        {"counts beyond the payload", trak(stsd("gpmd") + stsz(0, 100, {2, 2}) + stsc({{1, 100}}) + offsets("stco", {at})), {{0, 2}, {2, 2}}},
        {"a sample past the file's end",
         trak(stsd("gpmd") + stsz(0, 3, {4, 0xFFFFFF00, 4}) + stsc({{1, 1}}) + offsets("stco", {at, at + 250, at + 4})), {{0, 4}, {4, 4}}},
        {"no chunk offsets", trak(stsd("gpmd") + stsz(2, 1) + stsc({{1, 1}})), {}},
        {"moov running to the end", trak(fixed24), {{0, 24}}, "gpmd", 1, Moov::toEnd},
        {"moov with a 64-bit size", trak(fixed24), {{0, 24}}, "gpmd", 1, Moov::large},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.360");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QByteArray moov = box("moov", row.traks);
        // Size 0 works here because the moov is the last box. The 64-bit form has a 16-byte header
        // (4 + 4 + 8), which its size includes.
        if (row.moov == Moov::toEnd)
            moov.replace(0, 4, bigEndian(0, 4));
        else if (row.moov == Moov::large)
            moov = bigEndian(1, 4) + "moov" + bigEndian(quint64(row.traks.size()) + 16, 8) + row.traks;
        TestFiles::put(path, box("mdat", data()) + moov);
        QList<QByteArray> expected;
        for (const auto &[start, size] : row.expected)
            expected.append(data().mid(start, size));
        EXPECT_EQ(MP4Boxes::samples(path, row.format, row.limit), expected);
    }
    // A file that can't be opened gives an empty list, the same as one without a matching track.
    EXPECT_TRUE(MP4Boxes::samples(dir.filePath("missing.360"), "gpmd").isEmpty());
}

TEST(MP4Boxes, WalkKeepsTheBoxesBeforeABadOne)
{
    struct Row
    {
        const char *name;
        QByteArray bytes;
        QList<QByteArray> types;
    };
    const QByteArray free8 = box("free", {});
    // The walk stops at the first header it can't accept and keeps what came before. The bad ones
    // claim 100 bytes where 20 are left, claim 7 where the header alone takes 8, or need a 16-byte
    // header where 12 bytes are left. The good 64-bit size is 20, 16 of header and 4 of payload,
    // and the walk must land on the box after it.
    const Row rows[] = {
        {"whole boxes", free8 + box("skip", "abcd"), {"free", "skip"}},
        {"a box longer than its parent", free8 + bigEndian(100, 4) + "mdat" + QByteArray(12, 'x'), {"free"}},
        {"a box shorter than its header", free8 + bigEndian(7, 4) + "mdat" + QByteArray(12, 'x'), {"free"}},
        {"a 64-bit size in the last 12 bytes", free8 + bigEndian(1, 4) + "mdat" + QByteArray(4, 'x'), {"free"}},
        {"a 64-bit size", bigEndian(1, 4) + "mdat" + bigEndian(20, 8) + "abcd" + free8, {"mdat", "free"}},
        {"size 0 runs to the end", free8 + bigEndian(0, 4) + "mdat" + QByteArray(30, 'x'), {"free", "mdat"}},
        {"fewer than 8 bytes left", free8 + QByteArray(7, 'x'), {"free"}},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("boxes.mp4");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TestFiles::put(path, row.bytes);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QList<QByteArray> types;
        for (const IsoBoxes::Box &each : MP4Boxes::children(file, 0, quint64(file.size())))
            types.append(each.type);
        EXPECT_EQ(types, row.types);
    }
}

TEST(MP4Boxes, AbsurdSampleTablesOfAHugeFileEndQuickly)
{
    // A 5 GB sparse file whose one chunk claims 2^32 - 1 samples, the second of them 4 GB
    // long: only the samples the track counts are visited, and the long one is skipped.
    QTemporaryDir dir;
    const QString path = dir.filePath("damaged.360");
    // The chunk starts at offset 0, so the first sample is the moov's own first 16 bytes. The
    // skipped sample still moves the position on: the third lies at 16 + 4294967295, inside the 5
    // GB, where the unwritten file reads as zeros.
    const QByteArray moov = box("moov", trak(stsd("gpmd") + stsz(0, 3, {16, 0xFFFFFFFF, 16}) + stsc({{1, 0xFFFFFFFF}}) + offsets("stco", {0})));
    TestFiles::put(path, moov);
    QFile file(path);
    // The cast comes before the shift, since 5 << 30 doesn't fit an int.
    ASSERT_TRUE(file.resize(qint64(5) << 30));
    const QList<QByteArray> found = MP4Boxes::samples(path, "gpmd");
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0], moov.left(16));
    EXPECT_EQ(found[1], QByteArray(16, '\0'));
}

TEST(MP4Boxes, FixedSizeSamplesNoMoreThanTheFileHolds)
{
    // A sparse 16 MB file whose track counts 2^32 - 1 samples of 1 MB: samples never share
    // bytes, so the file holds 16 of them however its chunks claim more.
    struct Row
    {
        const char *name;
        QByteArray chunks;
        qsizetype expected;
    };
    constexpr quint64 fileSize = quint64(16) << 20;
    constexpr quint32 sampleSize = 1 << 20;
    // The limit is 16 MB / 1 MB = 16 samples, even for a hundred chunks at the same offset. In the
    // last row the chunk starts at 15.5 MB, so its first sample would end at 16.5 MB and none
    // fits.
    const Row rows[] = {
        {"a hundred chunks of one sample, all at the start", stsc({{1, 1}}) + offsets("stco", QList<quint64>(100, 0)), 16},
        {"one chunk claiming every sample", stsc({{1, 0xFFFFFFFF}}) + offsets("stco", {0}), 16},
        {"one chunk starting half a sample before the end", stsc({{1, 0xFFFFFFFF}}) + offsets("stco", {fileSize - sampleSize / 2}), 0},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("damaged.360");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // With a fixed size the stsz lists no sizes, so the huge count takes no room in the file.
        TestFiles::put(path, box("moov", trak(stsd("gpmd") + stsz(sampleSize, 0xFFFFFFFF) + row.chunks)));
        QFile file(path);
        ASSERT_TRUE(file.resize(qint64(fileSize)));
        const QList<QByteArray> found = MP4Boxes::samples(path, "gpmd");
        EXPECT_EQ(found.size(), row.expected);
        EXPECT_TRUE(std::all_of(found.cbegin(), found.cend(), [](const QByteArray &sample) { return sample.size() == sampleSize; }));
    }
}

namespace {

// Caps the process's address space at what it maps now and `more` bytes: an allocation
// past that fails, and the std::bad_alloc, which no reader catches, ends the process.
void capAddressSpace(rlim_t more)
{
    QFile status(QStringLiteral("/proc/self/status"));
    // Stays 0 if the status can't be read, and the cap is then `more` alone.
    rlim_t mapped = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            // The line reads like "VmSize:   123456 kB": the label is 7 characters long, and the
            // number is in units of 1024 bytes.
            if (line.startsWith("VmSize:"))
                mapped = rlim_t(line.mid(7).trimmed().split(' ').first().toULongLong()) * 1024;
        }
    }
    // Sets the hard limit along with the soft one, so an ordinary process can't raise it again.
    // Call this only in a process about to end.
    const rlimit limit{mapped + more, mapped + more};
    ::setrlimit(RLIMIT_AS, &limit);
}

} // namespace

// The readers of a whole motion track, handed a damaged one: a sparse 256 MB file whose one
// chunk claims 2^32 - 1 samples of 16 bytes, 16 million of which fit. Read whole, their
// list alone would take over a gigabyte; the readers stop at the most a recording holds.
TEST(MP4Boxes, MotionReadersOfADamagedTrackStayWithinTheirMemory)
{
    struct Row
    {
        const char *name;
        const char *file;
        QByteArrayView format;
        std::function<std::optional<PanoMotion>(const QString &)> read;
    };
    const Row rows[] = {
        {"GoPro MAX", "damaged.360", "gpmd", [](const QString &path) { return GoPro360::gyroMotion(path, glm::mat3(1)); }},
        {"DJI 360", "damaged.osv", "djmd", [](const QString &path) { return DJI360::attitudeMotion(path, glm::mat3(1)); }},
    };
    QTemporaryDir dir;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir.filePath(row.file);
        // Written before the child process starts, so that making the file doesn't count against
        // the child's cap.
        writeDamagedMotionTrack(path, row.format, qint64(256) << 20);
        // The child must exit with 0, meaning the reader returned no motion. A motion found exits
        // with 1, and running out of memory ends the child by a signal; both fail the test. The
        // empty pattern accepts whatever the child prints.
        EXPECT_EXIT(
            {
                capAddressSpace(rlim_t(256) << 20);
                const bool found = offMainThread([&] { return row.read(path).has_value(); });
                std::exit(found ? 1 : 0);
            },
            testing::ExitedWithCode(0), "");
    }
}
