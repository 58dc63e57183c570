/*
 * Covers the parts of Insta360 below the rig: what file names say about a recording, how previews
 * are classified, and how records are found in the trailer at a file's end. Trailers are written
 * with a helper, or put together byte by byte where the layout itself is under test. Records are
 * located first and then read by their range, whole or in pieces. The last test checks the
 * protobuf reader that descriptions are encoded for.
 */
#include "KorveloCore/Media360/Insta360.h"
#include "KorveloCore/FileFormats/Protobuf.h"

#include "tests/support/Insta360Trailer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using Insta360Trailer::textField;

// The key is the date, the time and the last number. The VID or LRV part, a leading PRO and the
// lens number drop out, so both lens files and the preview of a recording share one key.
TEST(Insta360, RecordingKeys)
{
    const std::pair<const char *, const char *> rows[] = {
        {"/c/VID_20240512_101500_00_007.insv", "20240512_101500_007"},
        {"/c/VID_20240512_101500_10_007.insv", "20240512_101500_007"},
        {"/c/LRV_20240512_101500_01_007.lrv", "20240512_101500_007"},
        {"/c/PRO_VID_20240512_101500_00_007.insv", "20240512_101500_007"},
        {"/c/PRO_LRV_20240512_101500_007.lrv", "20240512_101500_007"},
        {"/c/VID_20240512_101500_007.mp4", "20240512_101500_007"},
        {"/c/VID__20240512__101500_007.insv", "20240512_101500_007"}, // empty pieces dropped
        {"/c/VID_2024051_101500_007.insv", nullptr},                   // 7-character date
        {"/c/IMG_20240512_101500_007.insv", nullptr},
        {"/c/VID_20240512_101500_000_007.insv", nullptr}, // fourth piece not 2 characters
        {"/c/vid_20240512_101500_007.insv", nullptr},     // parts compare exactly
        {"/c/holiday.lrv", nullptr},
        {"/c/PRO", nullptr},
    };
    for (const auto &[path, key] : rows) {
        // A null key in the table stands for a name that belongs to no recording.
        const std::optional<QString> expected = key ? std::optional<QString>(key) : std::nullopt;
        EXPECT_EQ(Insta360::recordingKey(path), expected) << path;
    }
}

// The fourth piece tells the lens: 00 is lens 0 and 10 is lens 1. Other numbers, names without
// that piece, previews and names with a leading PRO give no index.
TEST(Insta360, LensIndexes)
{
    const std::pair<const char *, std::optional<int>> rows[] = {
        {"/c/VID_20240512_101500_00_007.insv", 0},
        {"/c/VID_20240512_101500_10_007.insv", 1},
        {"/c/VID_20240512_101500_00_007.INSV", 0},            // the extension compares in lower case
        {"/c/vid_20240512_101500_00_007.insv", std::nullopt}, // the parts compare exactly
        {"/c/VID_20240512_101500_01_007.insv", std::nullopt},
        {"/c/VID_20240512_101500_00_007.lrv", std::nullopt},
        {"/c/PRO_VID_20240512_101500_00_007.insv", std::nullopt},
        {"/c/VID_20240512_101500_007.insv", std::nullopt},
    };
    for (const auto &[path, lens] : rows)
        EXPECT_EQ(Insta360::lensIndex(path), lens) << path;
}

TEST(Insta360, RecordsFileChoice)
{
    const QString lens0 = "/c/VID_20240512_101500_00_007.insv";
    const QString lens1 = "/c/VID_20240512_101500_10_007.insv";
    const QString preview = "/c/LRV_20240512_101500_01_007.LRV";
    // The order of preference is the lens-0 file, then the preview, then the lens-1 file. The
    // first row lists lens 0 last to show that the position in the list does not decide.
    const std::pair<QStringList, std::optional<QString>> rows[] = {
        {{lens1, preview, lens0}, lens0},
        {{lens1, preview}, preview},
        {{lens1}, lens1},
        {{}, std::nullopt},
    };
    for (const auto &[paths, chosen] : rows)
        EXPECT_EQ(Insta360::recordsFile(paths), chosen) << paths.join(' ').toStdString();
}

TEST(Insta360, FlatPreviewsAreToldByTheirCalibrationText)
{
    QTemporaryDir dir;
    // These names don't follow the camera's pattern, so the trailer has to be read. The upper-case
    // extension shows that case does not matter for it.
    const QString flat = dir.filePath("holiday.LRV");
    const QString fisheye = dir.filePath("beach.lrv");
    const QString fallback = dir.filePath("party.lrv");
    // A calibration text starting with 1 marks a flat preview, one starting with 2 a fisheye
    // preview.
    Insta360Trailer::write(flat, {{1, textField(2, "Insta360 X4") + textField(54, "1_3840_1920")}});
    Insta360Trailer::write(fisheye, {{1, textField(54, "2_1_2_3")}});
    // Field 54 is not text, so field 53 decides.
    Insta360Trailer::write(fallback, {{1, textField(54, "\xff\xfe") + textField(53, "1_x")}});

    EXPECT_TRUE(Insta360::isFlatLRV(flat));
    EXPECT_FALSE(Insta360::isFlatLRV(fisheye));
    EXPECT_TRUE(Insta360::isFlatLRV(fallback));
    EXPECT_EQ(Insta360::model(flat), "Insta360 X4");
    // Without a name field in the description there is no model.
    EXPECT_EQ(Insta360::model(fisheye), std::nullopt);

    // The answer is remembered for the life of the process.
    QFile::remove(flat);
    EXPECT_TRUE(Insta360::isFlatLRV(flat));
}

// The name alone settles these cases. Both trailers would count as flat if they were read, so an
// answer of false shows that the name came first. A missing file is not flat either.
TEST(Insta360, CameraNamedPreviewsAndOtherFilesAreNeverRead)
{
    QTemporaryDir dir;
    // A flat-looking trailer under the camera's preview name still counts as fisheye.
    const QString named = dir.filePath("LRV_20240512_101500_01_007.lrv");
    Insta360Trailer::write(named, {{1, textField(54, "1_flat")}});
    EXPECT_FALSE(Insta360::isFlatLRV(named));
    const QString video = dir.filePath("clip.mp4");
    Insta360Trailer::write(video, {{1, textField(54, "1_flat")}});
    EXPECT_FALSE(Insta360::isFlatLRV(video));
    EXPECT_FALSE(Insta360::isFlatLRV(dir.filePath("missing.lrv")));
}

// Without an index record, the table is built by walking the trailer from its end towards its
// start, as each record's header follows its contents.
TEST(Insta360, RecordTable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.insv");
    // Two records with id 3: the one nearer the end of the file wins.
    Insta360Trailer::write(path, {{3, "first"}, {1, "desc"}, {3, "second"}});
    QMap<quint8, Insta360::RecordRange> table = Insta360::records(path);
    ASSERT_EQ(table.size(), 2);
    EXPECT_EQ(Insta360::read(path, table.value(3)), QByteArray("second"));
    EXPECT_EQ(Insta360::read(path, table.value(1)), QByteArray("desc"));

    // A zero-length record ends the walk: what lies before it is not seen.
    Insta360Trailer::write(path, {{4, "hidden"}, {5, ""}, {1, "desc"}});
    table = Insta360::records(path);
    // The walk stops at the empty record 5, which does not enter the table itself. Record 4 lies
    // before it and stays unseen.
    EXPECT_EQ(table.keys(), QList<quint8>{1});
}

// Reading in pieces must give the same bytes as reading at once, with full pieces except perhaps
// the last.
TEST(Insta360, RecordsReadInPiecesAreTheRecordsRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.insv");
    QByteArray bytes;
    for (int i = 0; i < 40; ++i)
        bytes += char('A' + i);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // A range is an offset and a length within the 40-byte file. Offset 5 with length 1000 has 35
    // bytes left, so the pieces are 10, 10, 10 and 5. A range that starts past the end gives no
    // pieces but still counts as success.
    const struct
    {
        const char *name;
        Insta360::RecordRange range;
        QList<qsizetype> pieceSizes;
    } rows[] = {
        {"within the file", {5, 25}, {10, 10, 5}},
        {"whole pieces", {0, 20}, {10, 10}},
        {"ending sooner than the record", {5, 1000}, {10, 10, 10, 5}},
        {"beyond the file's end", {100, 10}, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QByteArray joined;
        QList<qsizetype> pieceSizes;
        EXPECT_TRUE(Insta360::readInPieces(path, row.range, 10, [&](QByteArrayView piece) {
            joined += piece;
            pieceSizes.append(piece.size());
        }));
        EXPECT_EQ(pieceSizes, row.pieceSizes);
        EXPECT_EQ(joined, Insta360::read(path, row.range).value());
    }
    // A file that can't be opened returns false, and the callback must not run.
    EXPECT_FALSE(Insta360::readInPieces(dir.filePath("missing.insv"), {0, 10}, 10, [](QByteArrayView) { ADD_FAILURE(); }));
}

TEST(Insta360, IndexRecordOverridesTheWalk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.insv");
    // Record 3 "old" sits first in the block; the index points id 3 at "new" (offset 9)
    // and carries entries that must be ignored: id 0, size 0, and one past the file's end.
    QByteArray index;
    // An index entry is 10 bytes: the id, a zero byte, the size and the offset, both
    // little-endian.
    auto entry = [](quint8 id, quint32 size, quint32 offset) {
        return QByteArray(1, char(id)) + '\0' + Insta360Trailer::littleEndian32(size) + Insta360Trailer::littleEndian32(offset);
    };
    // "old" takes 3 bytes and its header 6, so "new" starts at offset 9. Its own header says id 7,
    // which means the walk alone would give "old" for id 3.
    const QByteArray block = QByteArray("old") + Insta360Trailer::header(3, 3) + QByteArray("new") + Insta360Trailer::header(7, 3);
    // The three bytes at the end are less than an entry and must not be read as one.
    index += entry(3, 3, 9) + entry(0, 3, 0) + entry(8, 0, 0) + entry(9, 1000, 0) + "abc";
    QByteArray records = block + index + Insta360Trailer::header(0, quint32(index.size()));
    // The length stored in the tail counts the 72 bytes of the tail as well.
    records += Insta360Trailer::tail(quint32(records.size() + 72));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes in front put the block at file position 5, so the test fails if offsets are
    // counted from the file's start instead of the block's.
    file.write("movie" + records);
    file.close();

    const QMap<quint8, Insta360::RecordRange> table = Insta360::records(path);
    EXPECT_EQ(Insta360::read(path, table.value(3)), QByteArray("new"));
    EXPECT_FALSE(table.contains(8));
    EXPECT_FALSE(table.contains(9));
}

TEST(Insta360, IndexRecordEntriesAreWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.insv");
    // Index entries pointing at records 5 and 6, both at the block's start.
    const QByteArray entry5 = QByteArray("\x05\0", 2) + Insta360Trailer::littleEndian32(3) + Insta360Trailer::littleEndian32(0);
    const QByteArray entry6 = QByteArray("\x06\0", 2) + Insta360Trailer::littleEndian32(3) + Insta360Trailer::littleEndian32(0);
    // Ten bytes are one entry, nineteen are still one and twenty are two. Ids 0 and 1 are there in
    // each row because the walk finds the index record and the record before it; the index adds to
    // them.
    const std::pair<QByteArray, QList<quint8>> rows[] = {
        {entry5, {0, 1, 5}},
        {entry5 + QByteArray(9, 'x'), {0, 1, 5}},
        {entry5 + entry6, {0, 1, 5, 6}},
    };
    for (const auto &[index, ids] : rows) {
        Insta360Trailer::write(path, {{1, "abc"}, {0, index}});
        EXPECT_EQ(Insta360::records(path).keys(), ids) << index.size();
    }
}

TEST(Insta360, FilesWithoutAValidTrailerHaveNoRecords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.insv");
    QFile file(path);
    // Exactly the 72-byte tail: too short even though it ends with the signature.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Insta360Trailer::tail(72));
    file.close();
    EXPECT_TRUE(Insta360::records(path).isEmpty());

    // A trailer length equal to the file size leaves no room before the block.
    const QByteArray whole = Insta360Trailer::header(1, 1).prepend('x');
    // Opening for writing empties the file, so nothing of the first case remains.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(whole + Insta360Trailer::tail(quint32(whole.size() + 72)));
    file.close();
    EXPECT_TRUE(Insta360::records(path).isEmpty());

    EXPECT_TRUE(Insta360::records(dir.filePath("missing.insv")).isEmpty());
}

// Malformed input ends the reading without an error, and the fields before it are kept. The
// cut-off key shows this: field 1 is complete and is still returned.
TEST(Protobuf, WireFormatTable)
{
    using Kind = Protobuf::Value::Kind;
    struct Row
    {
        const char *name;
        QByteArray input;
        QList<std::pair<quint64, Kind>> fields;
    };
    // A key holds the field number above three bits of wire type: 08 is field 1 as a varint, 0a
    // field 1 as bytes, 0d field 1 as fixed32 and 11 field 2 as fixed64. 0b is a group start,
    // which yields nothing. The body past the end claims five bytes where one is left.
    const Row rows[] = {
        {"varint", QByteArray::fromHex("089601"), {{1, Kind::integer}}},
        {"bytes", QByteArray::fromHex("0a024142"), {{1, Kind::bytes}}},
        {"fixed", QByteArray::fromHex("0d01000000") + QByteArray::fromHex("110100000000000000"),
         {{1, Kind::fixed32}, {2, Kind::fixed64}}},
        {"group start", QByteArray::fromHex("0b"), {}},
        {"cut-off value", QByteArray::fromHex("0896"), {}},
        {"cut-off key", QByteArray::fromHex("080110"), {{1, Kind::integer}}},
        {"body past the end", QByteArray::fromHex("0a0541"), {}},
        {"eleven-byte varint", QByteArray::fromHex("08ffffffffffffffffffff01"), {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QList<Protobuf::Field> fields = Protobuf::fields(row.input);
        // The sizes must agree before the loop, which indexes both lists together.
        ASSERT_EQ(fields.size(), row.fields.size());
        for (qsizetype i = 0; i < fields.size(); ++i) {
            EXPECT_EQ(fields[i].number, row.fields[i].first);
            EXPECT_EQ(fields[i].value.kind, row.fields[i].second);
        }
    }
    // 96 01 is decoded with the low seven bits first: 22 + 1 * 128 = 150.
    EXPECT_EQ(Protobuf::fields(QByteArray::fromHex("089601")).first().value.number, 150u);
    EXPECT_EQ(Protobuf::fields(QByteArray::fromHex("0a024142")).first().value.bytes, "AB");
    // Ten bytes is the longest varint; bits beyond the 64th fall off.
    EXPECT_EQ(Protobuf::fields(QByteArray::fromHex("08ffffffffffffffffff7f")).first().value.number, ~quint64(0));
}
