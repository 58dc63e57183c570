/*
 * Drives the requantiser through its C interface on small JPEGs generated for each test. A picture
 * is opened into a handle, written or measured at a scale, and the result is decoded again, so
 * that tables, coefficients and segments are compared with the source's rather than raw bytes.
 * Scale 0 keeps the coefficients as they are, and larger scales ask for coarser tables. A handle
 * is spent by its first write or measurement, so a test needing several outputs opens the file
 * anew. The remaining cases cover refused input, message buffers and a folder that takes no file.
 */
#include "spacesaver/spacesaver.h"
#include "spacesaver/ss_internal.h"

#include "tests/support/SpaceSaverJpegs.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The length is given because the payload ends in a NUL: 14 characters and the NUL make 15 bytes,
// which a construction from a plain C string would cut to 14.
const QByteArray mark("KV Space Saver\0", 15);

// Closes the handle on every way out of a test, a failed ASSERT included. unique_ptr skips it for
// the null that a refusal returns.
struct Closer
{
    void operator()(ss_handle *handle) const { ss_close(handle); }
};
using Handle = std::unique_ptr<ss_handle, Closer>;

Handle open(const QString &path, QString *why = nullptr, int64_t maxPixels = 0)
{
    // Filled beforehand so that a refusal which writes no message comes back as "untouched",
    // matching none of the messages expected below.
    char message[200] = "untouched";
    Handle handle(ss_open(QFile::encodeName(path).constData(), maxPixels, message, sizeof message));
    if (why)
        *why = handle ? QString() : QString::fromUtf8(message);
    return handle;
}

// Empty on success, otherwise the message of the failed write, so comparing with QString() prints
// the reason when a test fails.
QString written(const Handle &handle, const QString &output, double scale)
{
    char message[200] = "";
    if (ss_write(handle.get(), QFile::encodeName(output).constData(), message, sizeof message, scale) != 0)
        return QString::fromUtf8(message);
    return {};
}

SpaceSaverJpegs::Shape shapeOf(SpaceSaverJpegs::Layout layout, bool arithmetic = false)
{
    SpaceSaverJpegs::Shape shape;
    shape.layout = layout;
    shape.arithmetic = arithmetic;
    // An RGB-coded file says so in an Adobe segment; a JFIF header would call it YCbCr.
    shape.jfif = layout != SpaceSaverJpegs::Layout::rgb;
    shape.adobe = layout == SpaceSaverJpegs::Layout::rgb;
    return shape;
}

class Requantiser : public testing::Test
{
protected:
    // Calls sharing a name overwrite one another's file, so a test that needs several sources at
    // once passes its own names. The folder is new for each test and goes with it.
    QString made(const SpaceSaverJpegs::Shape &shape, const QString &name = QStringLiteral("in.jpg"))
    {
        const QString path = folder.filePath(name);
        SpaceSaverJpegs::write(path, shape);
        return path;
    }
    QTemporaryDir folder;
};

} // namespace

TEST_F(Requantiser, AtScaleZeroTheFileKeepsItsTablesAndCoefficients)
{
    using namespace SpaceSaverJpegs;
    const struct
    {
        const char *name;
        Layout layout;
        int restartRows;
    } layouts[] = {{"4:4:4", Layout::s444, 0}, {"4:2:0", Layout::s420, 0}, {"4:2:2", Layout::s422, 0},
                   {"grey", Layout::grey, 0},  {"restart markers", Layout::s420, 1}};
    for (const auto &row : layouts) {
        SCOPED_TRACE(row.name);
        Shape shape;
        // 70 × 45 is no multiple of 8 either way, so the partly filled blocks at the right and
        // bottom edges are compared too.
        shape.width = 70;
        shape.height = 45;
        shape.layout = row.layout;
        shape.restartRows = row.restartRows;
        const QString source = made(shape);
        const QString output = folder.filePath("out.jpg");
        Handle handle = open(source);
        ASSERT_TRUE(handle);
        ASSERT_EQ(written(handle, output, 0), QString());
        const Decoded before = read(source), after = read(output);
        EXPECT_EQ(after.tables, before.tables);
        EXPECT_EQ(after.blocks, before.blocks);
        // The output is progressive whatever the source was, which is why coefficients are
        // compared and not the files' bytes.
        EXPECT_TRUE(after.progressive);
        EXPECT_TRUE(decodesCleanly(output));
    }
}

TEST_F(Requantiser, CoarserTablesNeverRefineTheSourceAndKeepTheDC)
{
    uint16_t source[64], base[2][64], out[64];
    ss_base_tables(base);
    for (int i = 0; i < 64; ++i)
        source[i] = 2;
    source[0] = 7;
    // Position 63 tests the maximum of the two tables: half of the base's 255 is about 127, so the
    // source's 250 must win.
    source[63] = 250; // coarser than the base's 255 scaled to 50
    ss_tables_for(source, base[0], 50, out);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[1], 8);    // 16 × 0.5
    EXPECT_EQ(out[63], 250); // the source's own, coarser value
    ss_tables_for(source, base[0], 1, out);
    // 16 × 0.01 is far below the source's step of 2. A finer step could not bring back detail and
    // would only cost bytes.
    EXPECT_EQ(out[1], 2) << "a value below the source's keeps the source's";
    ss_tables_for(source, base[0], 300, out);
    EXPECT_EQ(out[23], 255) << "135 × 3, capped at 255";

    // A stored value times its old step, divided by the new step, rounds to the nearest, halves
    // away from zero: -3 × 2 / 4 = -1.5 gives -2, and 1 × 2 / 5 = 0.4 gives 0. Equal steps leave
    // the value alone, which also keeps the zero step from being a divisor.
    const struct
    {
        JCOEF stored;
        uint16_t from, to;
        JCOEF expected;
    } coefficients[] = {{-3, 2, 4, -2}, {3, 2, 4, 2}, {1, 2, 5, 0}, {7, 3, 3, 7}, {0, 2, 9, 0},
                     {5, 0, 0, 5}}; // a damaged table's step of zero, kept as it stands
    for (const auto &row : coefficients)
        EXPECT_EQ(ss_requantised(row.stored, row.from, row.to), row.expected) << row.stored << " " << row.from << "→" << row.to;
}

TEST_F(Requantiser, EverySegmentIsKeptAndTheMarkAddedOnce)
{
    using namespace SpaceSaverJpegs;
    Shape shape;
    shape.adobe = true;
    // Explicit lengths keep the NULs inside the payloads. The older mark carries extra text after
    // the mark's 15 bytes, so it is recognised by how it begins and its replacement can be told
    // from it.
    shape.segments = {{0xE1, QByteArray("Exif\0\0MM\0*\0\0\0\x08\0\0", 16)},
                      {0xE2, QByteArray(300, 'p')},
                      {0xFE, QByteArray("a comment")},
                      {0xEF, mark + QByteArray("older")}};
    const QString source = made(shape);
    const QString output = folder.filePath("out.jpg");
    Handle handle = open(source);
    ASSERT_TRUE(handle);
    EXPECT_EQ(ss_already_saved(handle.get()), 1);
    ASSERT_EQ(written(handle, output, 80), QString());

    const QList<Segment> before = read(source).segments, after = read(output).segments;
    ASSERT_EQ(after.size(), before.size());
    // Stops one short: the last segment is the mark, which is replaced rather than copied and is
    // checked below.
    for (qsizetype i = 0; i + 1 < before.size(); ++i) {
        EXPECT_EQ(after.at(i).marker, before.at(i).marker);
        EXPECT_EQ(after.at(i).payload, before.at(i).payload);
    }
    EXPECT_EQ(after.last().marker, 0xEF);
    EXPECT_EQ(after.last().payload, mark) << "the old mark gives way to exactly one new one, last";
    EXPECT_EQ(after.first().payload.left(4), QByteArray("JFIF")) << "the source's own JFIF header, not a second one";
    EXPECT_TRUE(decodesCleanly(output));

    const QList<QJsonObject> tags = ImageFiles::exiftoolRead({source, output}, {"JFIF:all", "Adobe:all", "EXIF:all", "Comment"});
    ASSERT_EQ(tags.size(), 2);
    EXPECT_EQ(tags.at(0).value("Comment").toString(), QStringLiteral("a comment"));
    for (const QString &key : tags.at(0).keys()) {
        // The path differs between the two files by nature; each other tag found in the source
        // must read the same in the output.
        if (key != "SourceFile") {
            EXPECT_EQ(tags.at(1).value(key), tags.at(0).value(key)) << key.toStdString();
        }
    }
}

TEST_F(Requantiser, ScalesMakeSmallerFiles)
{
    using namespace SpaceSaverJpegs;
    Shape shape;
    shape.width = 320;
    shape.height = 240;
    shape.quality = 97;
    const QString source = made(shape);
    const QByteArray path = QFile::encodeName(source);
    // The baseline is measured at scale 0 rather than taken from the file's length on disk, so
    // both sides come from the same call.
    const int64_t original = ss_size(path.constData(), 0), coarse = ss_size(path.constData(), 100);
    EXPECT_GT(original, 0);
    EXPECT_LT(coarse, original);
    EXPECT_LT(ss_size(path.constData(), 300), coarse);
    EXPECT_EQ(ss_size(QFile::encodeName(folder.filePath("missing.jpg")).constData(), 50), -1);
}

TEST_F(Requantiser, AnOpenHandleMeasuresWhatReadingTheFileAgainWould)
{
    using namespace SpaceSaverJpegs;
    Shape shape;
    shape.width = 640;
    shape.height = 480;
    shape.layout = Layout::s420;
    shape.quality = 97;
    const QString source = made(shape);
    const QByteArray path = QFile::encodeName(source);
    for (const double scale : {0.0, 60.0, 150.0}) {
        SCOPED_TRACE(scale);
        // Opened inside the loop because measuring spends the handle.
        Handle handle = open(source);
        ASSERT_TRUE(handle);
        // Scores first, as the search does before measuring.
        EXPECT_LT(ss_score(handle.get(), 300), 100.0);
        EXPECT_EQ(ss_written_size(handle.get(), scale), ss_size(path.constData(), scale));
        EXPECT_EQ(ss_written_size(handle.get(), scale), -1) << "a handle measures once, as it writes once";
    }
}

TEST_F(Requantiser, RefusesWhatItCannotRender)
{
    using namespace SpaceSaverJpegs;
    const QString garbage = folder.filePath("text.jpg");
    QFile text(garbage);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture at all");
    text.close();

    Shape plain;
    const QString truncated = made(plain, QStringLiteral("cut.jpg"));
    QFile::resize(truncated, QFileInfo(truncated).size() / 2);
    const QString odd = made(shapeOf(Layout::s444), QStringLiteral("odd.jpg"));
    // Each byte holds the horizontal and vertical factors in its two halves: 3 × 3 against 2 × 2
    // is a ratio of 1.5, not a whole number.
    setSampling(odd, 0x33, 0x22);

    // A limit of 0 stands for none, while 64 × 48 - 1 is one pixel below the picture's size. A
    // null message means that the wording is left open and only some reason is required.
    const struct
    {
        const char *name;
        QString path;
        int64_t maxPixels;
        const char *message;
    } rows[] = {
        {"CMYK", made(shapeOf(Layout::cmyk), QStringLiteral("cmyk.jpg")), 0, "CMYK JPEG"},
        {"RGB-coded", made(shapeOf(Layout::rgb), QStringLiteral("rgb.jpg")), 0, "unusual JPEG colour layout"},
        {"arithmetic", made(shapeOf(Layout::s420, true), QStringLiteral("arith.jpg")), 0, "unusual JPEG colour layout"},
        {"sampling 3 against 2", odd, 0, "unusual JPEG colour layout"},
        {"too many pixels", made(plain, QStringLiteral("big.jpg")), 64 * 48 - 1, "image too large"},
        {"missing", folder.filePath("nowhere.jpg"), 0, "can't open the file"},
        {"not a JPEG", garbage, 0, nullptr},
        {"cut short", truncated, 0, nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QString why;
        EXPECT_FALSE(open(row.path, &why, row.maxPixels));
        if (row.message) {
            EXPECT_EQ(why, QString::fromUtf8(row.message));
        } else {
            EXPECT_FALSE(why.isEmpty());
        }
    }
}

TEST_F(Requantiser, AHandleWritesOnceAndMessagesFitTheirBuffers)
{
    using namespace SpaceSaverJpegs;
    const QString source = made(Shape{});
    const QString output = folder.filePath("out.jpg");
    Handle handle = open(source);
    ASSERT_TRUE(handle);
    ASSERT_EQ(written(handle, output, 50), QString());
    // Read before the second attempt, to show that the refused write leaves the finished file as
    // it was.
    const QByteArray first = [&] {
        QFile f(output);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    EXPECT_EQ(written(handle, output, 10), QStringLiteral("already written"));
    QFile again(output);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), first);

    // One byte has room for the terminator alone, so the 'x' must become NUL. The handle is
    // already spent, so these writes fail whatever the path.
    char one[1] = {'x'};
    EXPECT_EQ(ss_write(handle.get(), "/nowhere", one, 1, 0), -1);
    EXPECT_EQ(one[0], '\0');
    // A null buffer must be left alone even when the size passed with it claims room.
    EXPECT_EQ(ss_write(handle.get(), "/nowhere", nullptr, 200, 0), -1);
    EXPECT_EQ(ss_open(QFile::encodeName(folder.filePath("none")).constData(), 0, nullptr, 0), nullptr);
}

TEST_F(Requantiser, AFolderThatCantTakeTheFileGetsNothing)
{
    using namespace SpaceSaverJpegs;
    TmpfsMount volume(1 << 20);
    if (!volume.isMounted())
        GTEST_SKIP() << volume.reason().toStdString();
    // A read-only mount refuses new files even to root, which folder permissions would not.
    ASSERT_TRUE(volume.remountReadOnly());
    Handle handle = open(made(Shape{}));
    ASSERT_TRUE(handle);
    EXPECT_EQ(written(handle, volume.filePath("out.jpg"), 50), QStringLiteral("can't create the new file"));
    // Nothing may be left behind by the failed write, not even a partial file under another name.
    EXPECT_TRUE(QDir(volume.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}
