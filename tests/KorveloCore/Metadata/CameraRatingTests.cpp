/*
 * Checks how a camera's star rating is found in a photo file, whichever of several places holds
 * it. Small TIFF, JPEG and XMP byte sequences are built by hand, written to a temporary folder and
 * read back, mostly in the fast mode that the second argument of read turns on, and in several
 * tests in the full mode too. Large padded files pin how far the search goes and when it stops
 * early. The last test covers the cache, which answers by path and modification time.
 */
#include "KorveloCore/Metadata/CameraRating.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

namespace {

// Small TIFF structures laid out by hand, the way cameras write them.
class TiffBytes
{
public:
    struct Entry
    {
        quint16 tag;
        quint16 type;
        quint32 count;
        quint32 value; // the value itself (short values left-aligned) or an offset
    };

    // Writes the eight-byte header: byte order mark, the number 42 in that order, and the offset
    // 8, so the first IFD is expected right behind it. The explicit length of 4 keeps the zero
    // byte that would otherwise end or confuse the text.
    explicit TiffBytes(bool littleEndian = true) : m_little(littleEndian)
    {
        m_bytes = m_little ? QByteArray("II*\0", 4) : QByteArray("MM\0*", 4);
        put32(4, 8);
    }

    // Grows the buffer with zeros as needed and overwrites what is there, so parts can be placed
    // in any order and gaps read as zero.
    void put(qint64 position, const QByteArray &bytes)
    {
        if (m_bytes.size() < position + bytes.size())
            m_bytes.resize(position + bytes.size(), '\0');
        m_bytes.replace(position, bytes.size(), bytes);
    }
    void put16(qint64 position, quint16 value)
    {
        const char b[2] = {char(m_little ? value : value >> 8), char(m_little ? value >> 8 : value)};
        put(position, QByteArray(b, 2));
    }
    void put32(qint64 position, quint32 value)
    {
        // The low half goes first in little-endian order and last in big-endian. 0x00010002
        // becomes 02 00 01 00 or 00 01 00 02.
        put16(position + (m_little ? 0 : 2), quint16(value));
        put16(position + (m_little ? 2 : 0), quint16(value >> 16));
    }
    // Writes a two-byte count, twelve bytes for each entry and a four-byte offset of the next IFD,
    // 0 for none. Callers have to leave 6 + 12 * n bytes free before the next part.
    void ifd(qint64 position, const QList<Entry> &entries, quint32 next = 0)
    {
        put16(position, quint16(entries.size()));
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const qint64 at = position + 2 + 12 * i;
            put16(at, entries[i].tag);
            put16(at + 2, entries[i].type);
            put32(at + 4, entries[i].count);
            // A single short fills the first two of the four value bytes. In big-endian order
            // put32 would put it in the last two, where a reader would find 0.
            if (entries[i].type == 3 && entries[i].count == 1)
                put16(at + 8, quint16(entries[i].value));
            else
                put32(at + 8, entries[i].value);
        }
        put32(position + 2 + 12 * entries.size(), next);
    }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    bool m_little;
};

constexpr quint16 shortType = 3;

// IFD0 names the make and points to the Exif IFD, whose maker note holds `makerNote`.
QByteArray withMakerNote(const QByteArray &make, const QByteArray &makerNote, quint32 ifd0Rating = 0, bool littleEndian = true)
{
    TiffBytes tiff(littleEndian);
    // Three entries end at 8 + 42 = 50, so the make at 100, the Exif IFD at 200 and the note at
    // 300 don't overlap as long as the make stays under 100 bytes. A rating of 0 here must not
    // hide one in the maker note.
    tiff.ifd(8, {{271, 2, quint32(make.size() + 1), 100}, {18246, shortType, 1, ifd0Rating}, {34665, 4, 1, 200}});
    tiff.put(100, make + '\0');
    tiff.ifd(200, {{37500, 7, quint32(makerNote.size()), 300}});
    tiff.put(300, makerNote);
    return tiff.bytes();
}

QByteArray sonyIfd(quint32 stars, bool littleEndian = true, quint32 count = 1)
{
    TiffBytes ifd(littleEndian);
    // Placed at 0, over the TIFF header, since a maker note starts directly with its IFD: 2 + 12 +
    // 4 = 18 bytes.
    ifd.ifd(0, {{0x2002, shortType, count, stars}});
    return ifd.bytes().left(18);
}

QByteArray xmpWith(const char *property)
{
    return QByteArray("\xFF\xD8\xFF\xE1 garbage <x:xmpmeta><rdf:Description ") + property + " /></x:xmpmeta>";
}

QByteArray padTo(QByteArray bytes, qint64 size)
{
    // Spaces carry no rating, so they push what follows to a known offset without affecting the
    // search.
    bytes.resize(size, ' ');
    return bytes;
}

class CameraRatingFiles : public testing::Test
{
protected:
    // Calls with the same name overwrite the same file. The data is complete once the function
    // returns, because leaving it closes the file.
    QString file(const QByteArray &bytes, const QString &name = QStringLiteral("photo.raw"))
    {
        const QString path = m_dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        return path;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(CameraRatingFiles, FindsTheRatingWhereverTheCameraPutIt)
{
    // The Fujifilm maker note is little-endian whatever the TIFF around it says.
    QByteArray fujiNote = QByteArray("FUJIFILM", 8) + QByteArray("\x0c\0\0\0", 4);
    // One entry: tag 0x1431, type 3, count 1 and the value 5, then no next IFD. The 0x0c before it
    // is the IFD's offset within the note, just past the 8 + 4 bytes of its head.
    fujiNote += QByteArray("\x01\0\x31\x14\x03\0\x01\0\0\0\x05\0\0\0", 14) + QByteArray(4, '\0');
    TiffBytes raf;
    raf.ifd(8, {{34665, 4, 1, 100}});
    raf.ifd(100, {{37500, 7, quint32(fujiNote.size()), 200}});
    raf.put(200, fujiNote);
    // Offsets in the TIFF part count from its own start behind the Exif mark, not from the start
    // of the file, so they hold although it lies past 600,000 bytes.
    const QByteArray rafFile = padTo("FUJIFILMCCD-RAW 0201FF383501", 600'000) + "Exif" + QByteArray(2, '\0') + raf.bytes();

    TiffBytes ifd0Rating(false);
    ifd0Rating.ifd(8, {{18246, shortType, 1, 4}});
    TiffBytes littleRating;
    littleRating.ifd(8, {{18246, shortType, 1, 4}});
    QByteArray olympusRaw = littleRating.bytes();
    // Just the mark changes; the offset of the first IFD at byte 4 stays, so the rating can still
    // be reached.
    olympusRaw.replace(0, 4, QByteArray("IIRO", 4));
    TiffBytes ifd1Rating;
    ifd1Rating.ifd(8, {{256, shortType, 1, 10}}, 100);
    // Type 4 here, a four-byte value, where the other ratings are shorts; both have to be
    // understood.
    ifd1Rating.ifd(100, {{18246, 4, 1, 2}});

    struct Case
    {
        const char *name;
        QByteArray bytes;
        int stars;
    };
    // A note cut to 12 bytes still holds the two bytes of the value 3, but its entry would need
    // 14, so it gives no stars. Stars out of range and a count other than 1 are refused in the
    // same way.
    const Case cases[] = {
        {"XMP attribute", xmpWith("xmp:Rating=\"3\""), 3},
        {"XMP element", QByteArray("<xmp:Rating>4</xmp:Rating>"), 4},
        {"older key, single quotes", xmpWith("xap:Rating='2'"), 2},
        {"decimal", xmpWith("xmp:Rating=\"4.0\""), 4},
        {"rejected", xmpWith("xmp:Rating=\"-1\""), 0},
        {"rating 0 then a real one", xmpWith("xmp:Rating=\"0\" xap:Rating=\"5\""), 5},
        {"no quote after =", xmpWith("xmp:Rating=3"), 0},
        {"IFD0 Rating, big-endian", ifd0Rating.bytes(), 4},
        {"IFD1 Rating", ifd1Rating.bytes(), 2},
        {"Exif block in a JPEG", QByteArray("\xFF\xD8\xFF\xE1\x01\x00", 6) + "Exif" + QByteArray(2, '\0') + ifd0Rating.bytes(), 4},
        {"Sony maker note by make", withMakerNote("SONY", sonyIfd(3)), 3},
        {"Sony maker note by signature", withMakerNote("Other", QByteArray("SONY DSC \0\0\0", 12) + sonyIfd(3) + QByteArray(4, '\0')), 3},
        {"Sony maker note, big-endian", withMakerNote("Sony", sonyIfd(5, false) + QByteArray(4, '\0'), 0, false), 5},
        {"Sony rating out of range", withMakerNote("SONY", sonyIfd(7)), 0},
        {"Sony rating with a count of 2", withMakerNote("SONY", sonyIfd(3, true, 2)), 0},
        {"maker note of 12 bytes", withMakerNote("SONY", sonyIfd(3).left(12)), 0},
        {"Fujifilm RAF beyond the first read", rafFile, 5},
        {"odd RAW header", olympusRaw, 4},
        {"100 bytes of nothing", QByteArray(100, 'x'), 0},
        {"empty", QByteArray(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(c.bytes);
        // Both modes must agree on each of these files; they are all small enough for the byte
        // search.
        EXPECT_EQ(CameraRating::read(path, true), c.stars);
        EXPECT_EQ(CameraRating::read(path, false), c.stars);
    }
    EXPECT_EQ(CameraRating::read(m_dir.filePath(QStringLiteral("missing.raw")), false), 0);
}

TEST_F(CameraRatingFiles, IgnoresIfdsWithAThousandEntries)
{
    TiffBytes tiff;
    tiff.ifd(8, {{18246, shortType, 1, 4}});
    // Overwrites the entry count alone. A thousand entries would end at byte 12,014, well within
    // the 20,001 bytes of the file, so it is the count that gets refused and not a table running
    // past the end. With 999 the real entry, which comes first, is found.
    tiff.put16(8, 1000);
    tiff.put(20'000, QByteArray(1, '\0'));
    EXPECT_EQ(CameraRating::read(file(tiff.bytes()), true), 0);
    tiff.put16(8, 999);
    EXPECT_EQ(CameraRating::read(file(tiff.bytes()), true), 4);
}

// A rating field that gives no stars is an answer: the rest of a large file is not searched.
TEST_F(CameraRatingFiles, DefiniteZeroStopsTheSearch)
{
    const QByteArray late = "<xmp:Rating>4</xmp:Rating>";
    // The three files differ in one thing each: a rating past 600,000 bytes is found, an earlier 0
    // settles the answer, and 8,400,000 lies beyond the 8,388,608 bytes searched.
    EXPECT_EQ(CameraRating::read(file(padTo("nothing here", 600'000) + late), true), 4);
    EXPECT_EQ(CameraRating::read(file(padTo("<xmp:Rating>0</xmp:Rating>", 600'000) + late), true), 0);
    EXPECT_EQ(CameraRating::read(file(padTo("nothing here", 8'400'000) + late), true), 0);
}

TEST_F(CameraRatingFiles, ReadsAnXmpPacketThatLiesFurtherOn)
{
    TiffBytes tiff;
    const QByteArray packet = "<x:xmpmeta><rdf:Description xmp:Rating=\"5\"/></x:xmpmeta>";
    // The packet starts beyond the 8 MiB searched byte by byte, so it can be reached only through
    // the offset in this entry.
    tiff.ifd(8, {{700, 1, quint32(packet.size()), 9'000'000}});
    tiff.put(9'000'000, packet);
    EXPECT_EQ(CameraRating::read(file(tiff.bytes()), true), 5);
}

TEST_F(CameraRatingFiles, RealCameraFiles)
{
    const QString samples = QStringLiteral(KORVELO_CAMERA_SAMPLES);
    // Expected values read with exiftool -XMP:Rating.
    EXPECT_EQ(CameraRating::read(samples + QStringLiteral("/MWG.jpg"), true), 3);
    EXPECT_EQ(CameraRating::read(samples + QStringLiteral("/MWG.jpg"), false), 3);
    // These samples carry no rating, so the full lookup must answer 0 and not take some other
    // field for stars.
    for (const char *name : {"CanonRaw.cr3", "Nikon.nef", "FujiFilm.raf", "Panasonic.rw2", "Sony.jpg", "DNG.dng"})
        EXPECT_EQ(CameraRating::read(samples + QLatin1Char('/') + QLatin1String(name), false), 0) << name;
}

// Past the byte search's 8 MiB only the full metadata lookup finds the rating.
TEST_F(CameraRatingFiles, FullModeAsksTheMetadataReader)
{
    QByteArray jpeg("\xFF\xD8", 2);
    // The length 0xFFFF counts its own two bytes, leaving 65,533 for the text. With the marker a
    // segment is 65,537 bytes, so 130 of them pass 8,500,000.
    const QByteArray comment = QByteArray("\xFF\xFE\xFF\xFF", 4) + QByteArray(65'533, 'c');
    while (jpeg.size() < 8'500'000)
        jpeg += comment;
    // The length of 29 includes the zero byte that ends the identifier; without it the segment
    // wouldn't be recognised as XMP.
    const QByteArray xmp = QByteArray("http://ns.adobe.com/xap/1.0/", 29)
        + "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
          "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"3\"/></rdf:RDF></x:xmpmeta>";
    // Again the two length bytes count themselves. They are written high byte first, as JPEG
    // requires.
    const quint16 length = quint16(xmp.size() + 2);
    jpeg += QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + xmp;
    jpeg += QByteArray("\xFF\xD9", 2);
    const QString path = file(jpeg, QStringLiteral("big.jpg"));
    EXPECT_EQ(CameraRating::read(path, true), 0);
    EXPECT_EQ(CameraRating::read(path, false), 3);
}

TEST_F(CameraRatingFiles, CacheAnswersEachFileVersionOnce)
{
    const QString path = file(xmpWith("xmp:Rating=\"2\""));
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    EXPECT_EQ(CameraRating::cached(path, modified), 2);
    file(xmpWith("xmp:Rating=\"5\""));
    // The file now says 5, yet a time 400 ms later still counts as the same version and gets the
    // kept answer. A full second later it is read again. The time passed in decides, not the one
    // on disk.
    EXPECT_EQ(CameraRating::cached(path, modified.addMSecs(400)), 2);
    EXPECT_EQ(CameraRating::cached(path, modified.addSecs(1)), 5);
}
