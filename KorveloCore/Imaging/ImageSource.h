#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

// The image-reading adapter: one open image file, read through Exiv2 (Exif, IPTC, XMP,
// maker notes, embedded previews; a HEIF file's Exif and XMP items, which our own item
// boxes find, decoded by its parsers) and the decoders of ImageDecoders. It stands where the
// platform's image sources stand in the design: callers ask it for the first image's
// properties and for thumbnails, and it never throws — a file no reader understands gives
// absent properties and null pictures. So does a file whose first bytes are not the kind
// of picture its extension names (PhotoSignature): a video renamed to a photo's extension
// reaches no parser at all.
//
// A source reads lazily and keeps what it read; one source belongs to one thread at a
// time, while sources of the same or different files may be used on many threads at once.
class ImageSource
{
public:
    // The first image's properties in the shape of the platform's property dictionaries.
    // "PixelWidth" and "PixelHeight" are the stored picture's: a HEIF image's coded size, a
    // RAW file's as LibRaw renders it, and for a file whose metadata can't be read (then
    // the only keys) as its picture header declares.
    // Values are QString for texts, qint64 or double for numbers and QVariantList for
    // lists of numbers. Keys:
    //   top:     "PixelWidth", "PixelHeight", "Orientation", "DPIWidth", "ProfileName"
    //   tiff:    "Make", "Model", "Software", "Artist", "ImageDescription", "Copyright",
    //            "Orientation", "DateTimeOriginal" (IFD0's, where some writers put it)
    //   exif:    "DateTimeOriginal", "SubsecTimeOriginal", "ExposureTime", "FNumber",
    //            "ISOSpeedRatings" (always a list), "FocalLength", "FocalLenIn35mmFilm",
    //            "ExposureBiasValue", "ExposureProgram", "Flash", "MeteringMode",
    //            "WhiteBalance", "LightSource", "BodySerialNumber", "LensModel",
    //            "CameraOwnerName", "UserComment", "ImageUniqueID"
    //   exifAux: "OwnerName", "SerialNumber", "LensModel", "ImageNumber" (from maker notes)
    //   gps:     "Latitude", "Longitude" (decimal degrees), "LatitudeRef", "LongitudeRef",
    //            "Altitude", "DateStamp", "TimeStamp", "Satellites", "Speed", "Track",
    //            "MapDatum"
    //   xmp:     "DateTimeOriginal" (exif:), "DateCreated" (photoshop:), "Make", "Model"
    //            (tiff:): texts as the packet holds them
    //   iptc:    "DateCreated" ("yyyy-MM-dd"), "TimeCreated" ("HH:mm:ss±HH:mm"): datasets
    //            2:55 and 2:60 of the legacy IPTC-IIM block
    // A dictionary is empty when the file has none of its keys; `hasExif` tells whether the
    // file carries an Exif directory at all.
    struct Properties
    {
        QVariantMap top, tiff, exif, exifAux, gps, xmp, iptc;
        bool hasExif = false;
    };

    // Where a thumbnail may come from: a preview the camera embedded in the file when
    // there is one (else the image itself, except for camera RAW files, whose rendering
    // takes seconds), or always the image itself. A HEIF file's previews are its thumbnail
    // items; an embedded preview of another shape than the photo (outside RAW files) shows
    // another frame and is passed over.
    enum class From { EmbeddedPreview, Image };

    explicit ImageSource(const QString &path);
    ~ImageSource();
    ImageSource(const ImageSource &) = delete;
    ImageSource &operator=(const ImageSource &) = delete;

    const QString &path() const;

    // Absent when no reader understands the file.
    const std::optional<Properties> &properties();

    // A picture of the first image, upright in the file's own orientation, its long side
    // at most `maxPixel` (never enlarged; 0 means no limit). Null when none can be made.
    QImage thumbnail(int maxPixel, From from);

    // The file's embedded metadata as one XMP packet: the file's own XMP, with the values
    // of a legacy IPTC-IIM block added where the XMP lacks them, so a JPEG whose caption
    // lives only in IIM still shows it. Absent when the file carries neither, and when the
    // packet is not UTF-8.
    std::optional<QString> embeddedXMP();

    // A JPEG stream decoded with its long side at most `maxPixel` (0: no limit), pixels as
    // stored; and pictures encoded as JPEG at `quality` 0 to 100.
    static QImage decodeJPEG(QByteArrayView jpeg, int maxPixel);
    static QByteArray encodeJPEG(const QImage &image, int quality);

    // Sets up Exiv2 for this program once (its log, the shared XMP toolkit's lock, ISO
    // base media files); every other user of Exiv2 calls this before touching it.
    static void prepareExiv2();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
