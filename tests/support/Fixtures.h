#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// Builders of small real files for tests: each writes one file into a given folder and
// returns its path. The files are made by real encoders (libjpeg-turbo, libtiff) and
// read back by exiv2, so readers under test meet the structures cameras write.
namespace Fixtures {

// The XMP properties a fixture can carry. Unset fields are left out of the packet.
struct XmpFields
{
    std::optional<int> rating{}; // xmp:Rating
    QString label{};            // xmp:Label (the colour class)
    QString title{};            // dc:title (x-default)
    QString description{};      // dc:description (x-default)
    QStringList creators{};     // dc:creator, in order
    QStringList keywords{};     // dc:subject
    QString dateCreated{};      // photoshop:DateCreated, as written ("2024-06-15T14:30:05")
    // Further simple properties by qualified name ("photoshop:Headline",
    // "Iptc4xmpCore:Location"), using the prefixes xmp, dc, photoshop, Iptc4xmpCore,
    // xmpMM, exif, tiff, crs and lr.
    QMap<QString, QString> properties{};
};

// A complete XMP packet (with its xpacket wrapper) holding `fields`.
QByteArray xmpPacket(const XmpFields &fields);

// `packet` (ASCII) after XML comments that make it `bytes` long, at least a kilobyte more.
// Each comment is short: XML parsers limit the length of one text or comment.
QString paddedPacket(const QString &packet, qint64 bytes);

struct JpegFields
{
    QSize size{64, 48};
    QColor colour{Qt::darkCyan}; // the main image is filled with it
    QImage picture{};            // the main image instead, when set (its own size wins)
    // Exif, as a camera writes it. An empty text leaves its tag out.
    QString make = QStringLiteral("Canon");
    QString model = QStringLiteral("Canon EOS R5");
    QString dateTimeOriginal = QStringLiteral("2024:06:15 14:30:05"); // "yyyy:MM:dd HH:mm:ss"
    QString subSecTimeOriginal = QStringLiteral("42");
    QString offsetTimeOriginal{};           // "+02:00" when set
    int orientation = 1;                    // 1-8; 0 leaves the tag out
    std::optional<int> rating{};            // Exif.Image.Rating
    // The IFD1 preview (a small JPEG inside the Exif), filled with its own colour so a
    // test can tell which image it decoded. An empty size writes no preview.
    QSize previewSize{32, 24};
    QColor previewColour{Qt::magenta};
    // An XMP packet in its own APP1 segment after the Exif; none when null.
    QByteArray xmp{};
    bool exif = true; // false writes no Exif segment at all
};

// A baseline JPEG with an Exif APP1 segment.
QString writeJpeg(const QString &folder, const QString &name, const JpegFields &fields = {});

// `count` JPEGs of noise, 640 x 480 (about 400 KB each: more than a nearly full drive has
// room for, and a copy that lasts), named "IMG_0001.JPG" and on from `first`, with `fields`
// but their picture; their paths.
QStringList writeNoisyJpegs(const QString &folder, int first, int count, JpegFields fields = {});

// A JPEG with no Exif and an XMP APP1 segment holding `fields`.
QString writeJpegWithXmp(const QString &folder, const QString &name, const XmpFields &fields);

struct TiffFields
{
    QSize size{48, 32};
    QColor colour{Qt::darkYellow};
    QString make = QStringLiteral("Nikon");
    QString model = QStringLiteral("NIKON Z 8");
    QString dateTime = QStringLiteral("2024:06:15 14:30:05"); // TIFF DateTime
    int orientation = 1;
    QByteArray xmp{}; // the XMLPacket tag, none when null
};

// An 8-bit RGB TIFF.
QString writeTiff(const QString &folder, const QString &name, const TiffFields &fields = {});

struct DngFields
{
    QSize rawSize{96, 64};
    QColor rawColour{Qt::gray};
    QSize previewSize{48, 32};
    QColor previewColour{Qt::magenta};
    QImage preview{}; // the preview's picture instead, when set (its own size wins)
    int orientation = 1;
    QString model = QStringLiteral("Test Camera");
};

// A DNG whose data LibRaw renders (linear, already demosaiced) with an uncompressed RGB
// preview in IFD0, each in its own size and colour so a test can tell which it got.
QString writeDng(const QString &folder, const QString &name, const DngFields &fields = {});

// A camera RAW file in name and structure only (no picture), whose camera gave it `stars`.
QString writeRatedRaw(const QString &folder, const QString &name, quint16 stars);

struct HeifFields
{
    QSize size{64, 48};
    QColor colour{Qt::darkGreen};
    QByteArray exif{}; // the Exif item's TIFF structure ("Exif\0\0" before it allowed); none when null
    QByteArray xmp{};  // the XMP item; none when null
    // A thumbnail item of this long side (the main picture's shape), painted in its own
    // colour so a test can tell which picture it decoded; none when empty.
    QSize thumbnail{};
    QColor thumbnailColour{Qt::magenta};
    bool xmpFirst = false; // the XMP item's data before the Exif item's, with no gap
    int orientation = 1; // EXIF number of the turn libheif's transform properties give the picture
    bool av1 = false;    // coded by libheif's AV1 encoder, as an AVIF file
    QByteArray icc{};    // the picture's ICC profile ("prof"); none when null
};

// A HEIC file coded by libheif's HEVC encoder (or an AVIF file), with its metadata items.
QString writeHeic(const QString &folder, const QString &name, const HeifFields &fields = {});

// How many items a HEIC file as libheif writes it (one "ipma" of version 0 and 7-bit
// property numbers) lists in its property associations.
int associatedItems(const QByteArray &heic);
// That file with the first property of the `entry`th item of its associations (from 0)
// numbered one past the last property there is.
QByteArray namingMissingProperty(const QByteArray &heic, int entry);

// What a phone writes into a HEIC: Exif facts and the XMP rating and label.
struct PhoneFields
{
    QString make = QStringLiteral("Apple");
    QString model = QStringLiteral("iPhone 15 Pro");
    QString dateTimeOriginal = QStringLiteral("2024:06:15 14:30:05");
    QString offsetTimeOriginal = QStringLiteral("+02:00");
    QString subSecTimeOriginal = QStringLiteral("45");
    QString exposureTime = QStringLiteral("1/125");
    QString fNumber = QStringLiteral("1.8");
    QString iso = QStringLiteral("64");
    QString focalLength = QStringLiteral("6.86");
    QString lensModel = QStringLiteral("iPhone 15 Pro back triple camera 6.86mm f/1.78");
    QString serialNumber = QStringLiteral("F17ZK3XYZ");
    QString rating = QStringLiteral("4");
    QString label = QStringLiteral("Red");
};

// A HEIC of writeHeic whose Exif and XMP items ExifTool added, as the tool a photographer
// would trust writes them.
QString writePhoneHeic(const QString &folder, const QString &name, const PhoneFields &fields = {});

// An XMP sidecar ("name.xmp") holding `fields`.
QString writeSidecar(const QString &folder, const QString &name, const XmpFields &fields);

// JPEG bytes of a `size` image filled with `colour`, by libjpeg-turbo (4:2:0, quality 90).
QByteArray encodeJpeg(QSize size, const QColor &colour);
// The same of a picture.
QByteArray encodeJpeg(const QImage &picture);

} // namespace Fixtures
