/*
 * Builds CR3 files in memory, box within box, and checks what CR3Preview gets out of them. A test
 * changes the part of a Layout it is about, cr3 joins the parts into a whole file, and write puts
 * it on disk, since read and picture take a path. The Layout keeps the JPEG it embedded, so a test
 * can ask for the same bytes back. The steps that work on bytes are also called directly.
 */
#include "KorveloCore/Photos/CR3Preview.h"

#include "tests/support/BigEndian.h"
#include "tests/support/ImageFiles.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using BigEndian::be32;

// The size counts its own four bytes and the type's four, so an empty box has size 8.
QByteArray box(const char *type, const QByteArray &payload)
{
    return be32(quint32(8 + payload.size())) + QByteArray(type, 4) + payload;
}

const QByteArray previewUserType = QByteArray::fromHex("eaf42b5e1c984b88b9fbb7dc406e4d16");
const QByteArray canonUserType = QByteArray::fromHex("85c0b687820f11e08111f4ce462b6a48");

// A TIFF header and one IFD of `count` entries (declared), the first holding `orientation`
// under tag 0x0112.
QByteArray cmt1(int orientation, quint16 count = 1, bool littleEndian = true, quint16 tag = 0x0112)
{
    QByteArray tiff = littleEndian ? QByteArray("II*\0\x08\0\0\0", 8) : QByteArray("MM\0*\0\0\0\x08", 8);
    auto u16 = [&](quint16 v) {
        if (littleEndian)
            tiff.append(char(v & 0xFF)).append(char(v >> 8));
        else
            tiff.append(char(v >> 8)).append(char(v & 0xFF));
    };
    u16(count);
    // One entry of 12 bytes is written whatever `count` says, so a larger count declares entries
    // that aren't there. The orientation fills the first two bytes of the four-byte value field in
    // both byte orders.
    u16(tag);
    u16(3);
    u16(1);
    u16(0);
    u16(quint16(orientation));
    u16(0);
    tiff.append(QByteArray(4, '\0'));
    return box("CMT1", tiff);
}

QByteArray jpegOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    // A white patch in the top left corner, an eighth of each side, shows which way a picture was
    // turned.
    for (int y = 0; y < size.height() / 8; ++y)
        for (int x = 0; x < size.width() / 8; ++x)
            image.setPixel(x, y, qRgb(255, 255, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

struct Layout
{
    QByteArray movie = box("moov", box("uuid", canonUserType + cmt1(1)));
    QByteArray jpeg = jpegOf(QSize(160, 120));
    qsizetype freeBefore = 0; // bytes of a "free" box between the movie and the preview
};

// A CR3 as Canon lays it out: ftyp, moov (with CMT1), the preview's uuid box, mdat.
QByteArray cr3(const Layout &layout)
{
    QByteArray file = box("ftyp", QByteArray("crx \0\0\0\1crx isom", 16)) + layout.movie;
    // The 8 bytes of header are part of freeBefore, so a value above 0 must be at least 8.
    if (layout.freeBefore > 0)
        file += box("free", QByteArray(layout.freeBefore - 8, '\0'));
    // The size covers the 24 bytes before the JPEG and the JPEG itself, but not the seven zero
    // bytes after it, which must not turn up in the result.
    const QByteArray prvw = be32(24 + layout.jpeg.size()) + "PRVW" + QByteArray(16, '\1');
    file += box("uuid", previewUserType + QByteArray("\0\0\0\0\0\0\0\1", 8) + prvw + layout.jpeg + QByteArray(7, '\0'));
    file += box("mdat", QByteArray(64, '\x33'));
    return file;
}

QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

} // namespace

TEST(CR3Preview, FindsThePreviewAndTheOrientation)
{
    QTemporaryDir dir;
    Layout layout;
    layout.movie = box("moov", box("uuid", canonUserType + cmt1(6)));
    const QString path = write(dir, "IMG_0001.CR3", cr3(layout));
    const auto found = CR3Preview::read(path);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->jpeg, layout.jpeg);
    EXPECT_EQ(found->orientation, 6);

    // The extension decides, not the content.
    QFile::copy(path, dir.filePath("IMG_0001.cr2"));
    EXPECT_FALSE(CR3Preview::read(dir.filePath("IMG_0001.cr2")));
}

// A missing or unusable orientation must not cost the preview: read still finds it and reports 1.
// In the last row the IFD offset is 255, in a block of 8 bytes.
TEST(CR3Preview, OrientationDefaultsToUpright)
{
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        QByteArray movie;
    } rows[] = {
        {"no CMT1", box("moov", box("uuid", canonUserType))},
        {"1000 entries", box("moov", cmt1(6, 1000))},
        {"orientation 9", box("moov", cmt1(9))},
        {"IFD past the end", box("moov", box("CMT1", QByteArray("II*\0\xff\0\0\0", 8)))},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Layout layout;
        layout.movie = row.movie;
        const auto found = CR3Preview::read(write(dir, "a.cr3", cr3(layout)));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->orientation, 1);
    }
}

TEST(CR3Preview, ReadsBeyondTheFirstBlockUpToTwoMebibytes)
{
    QTemporaryDir dir;
    Layout straddling;
    straddling.jpeg = jpegOf(QSize(1620, 1080));
    // ftyp and moov take 90 bytes, so the preview box starts at 522,378, which is 1,910 bytes
    // before 524,288, and its JPEG runs across that mark.
    straddling.freeBefore = 524'288 - 2'000;
    const auto found = CR3Preview::read(write(dir, "straddle.cr3", cr3(straddling)));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->jpeg, straddling.jpeg);

    Layout tooFar;
    tooFar.freeBefore = 2'097'152;
    EXPECT_FALSE(CR3Preview::read(write(dir, "far.cr3", cr3(tooFar))));
}

TEST(CR3Preview, DamagedBoxesGiveNothing)
{
    QTemporaryDir dir;
    const QByteArray good = cr3(Layout());
    const qsizetype movieAt = good.indexOf("moov") - 4;
    auto withSize = [&](quint32 size) {
        QByteArray bytes = good;
        bytes.replace(movieAt, 4, be32(size));
        return bytes;
    };
    const qsizetype previewAt = good.indexOf(previewUserType) - 8;
    // A 32-bit size of 1 means that a 64-bit size follows the type; 8 is too small there, as that
    // header alone takes 16 bytes. The cut preview keeps 60 bytes of its box: 56 of headers and 4
    // of JPEG. In the last row the boxes are whole, but an mdat stands before the movie.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } rows[] = {
        {"size zero", withSize(0)},
        {"size four", withSize(4)},
        {"64-bit size too small", withSize(1).insert(movieAt + 8, QByteArray(7, '\0') + '\x08')},
        {"movie past the end", withSize(0x7fffffff)},
        {"no ftyp", QByteArray(4, '\0') + "free" + good.sliced(8)},
        {"short", good.first(15)},
        {"preview cut short", good.first(previewAt + 60)},
        {"no JPEG in the preview", good.first(previewAt) + box("uuid", previewUserType + QByteArray(40, '\1'))},
        {"mdat first", good.first(24) + box("mdat", {}) + good.sliced(24)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(CR3Preview::read(write(dir, "bad.cr3", row.bytes)));
        // The steps on bytes must refuse it too: either locate finds no preview or jpeg gets none
        // from the whole buffer.
        EXPECT_FALSE(CR3Preview::locate(row.bytes) && CR3Preview::jpeg(row.bytes, 0, row.bytes.size()));
    }
    // The camera sample's preview box holds placeholder text, not a JPEG.
    EXPECT_FALSE(CR3Preview::read(ImageFiles::sample("CanonRaw.cr3")));
    EXPECT_FALSE(CR3Preview::read(dir.filePath("missing.cr3")));
}

TEST(CR3Preview, PictureNeedsAPreviewLargeEnough)
{
    QTemporaryDir dir;
    Layout large;
    large.jpeg = jpegOf(QSize(1620, 1080));
    const QString largePath = write(dir, "large.cr3", cr3(large));
    EXPECT_TRUE(CR3Preview::picture(largePath, 1621, {}).isNull());
    EXPECT_EQ(CR3Preview::picture(largePath, 1620, {}).size(), QSize(1620, 1080));
    // A quarter of the preview lies within a tenth of the size asked: no rescale.
    EXPECT_EQ(CR3Preview::picture(largePath, 400, {}).size(), QSize(405, 270));

    Layout small;
    small.jpeg = jpegOf(QSize(1200, 800));
    const QString smallPath = write(dir, "small.cr3", cr3(small));
    EXPECT_TRUE(CR3Preview::picture(smallPath, 1620, {}).isNull());
    // Nine tenths of 1333 is 1199.7, so a width of 1200 just passes and comes back at its own
    // size, not enlarged. For 1620 it falls far short.
    EXPECT_EQ(CR3Preview::picture(smallPath, 1333, {}).size(), QSize(1200, 800));
}

TEST(CR3Preview, PictureTurnsToTheDisplayOrientation)
{
    QTemporaryDir dir;
    Layout layout;
    layout.jpeg = jpegOf(QSize(400, 300));
    const QString path = write(dir, "turn.cr3", cr3(layout));
    const QImage upright = CR3Preview::picture(path, 400, {});
    EXPECT_EQ(upright.size(), QSize(400, 300));
    const QImage turned = CR3Preview::picture(path, 400, 6);
    ASSERT_EQ(turned.size(), QSize(300, 400));
    // The patch of 50 × 37 pixels now spans x 263 to 299 and y 0 to 49. Red is high in both
    // colours, so the blue check is what tells white from red.
    EXPECT_GT(qRed(turned.pixel(290, 5)), 200);
    EXPECT_GT(qBlue(turned.pixel(290, 5)), 200); // the white corner is now top right
}

TEST(CR3Preview, TiffOrientationInEitherByteOrder)
{
    // Dropping the 8 bytes of box header puts the TIFF header at the start offset given. With five
    // bytes in front, the IFD offset still counts from the TIFF header. Unlike read, which falls
    // back to 1, this gives nothing for an unusable orientation.
    EXPECT_EQ(CR3Preview::tiffOrientation(cmt1(3).sliced(8), 0), 3);
    EXPECT_EQ(CR3Preview::tiffOrientation(cmt1(8, 1, false).sliced(8), 0), 8);
    EXPECT_EQ(CR3Preview::tiffOrientation(QByteArray(5, 'x') + cmt1(5).sliced(8), 5), 5);
    EXPECT_FALSE(CR3Preview::tiffOrientation(cmt1(0).sliced(8), 0));
    EXPECT_FALSE(CR3Preview::tiffOrientation(cmt1(3, 0).sliced(8), 0));
    EXPECT_FALSE(CR3Preview::tiffOrientation(cmt1(3, 2, true, 0x0100).sliced(8), 0)); // second entry cut off
    EXPECT_FALSE(CR3Preview::tiffOrientation(QByteArray("II*\0", 4), 0));
    EXPECT_FALSE(CR3Preview::tiffOrientation(cmt1(3).sliced(8), -4));
}
