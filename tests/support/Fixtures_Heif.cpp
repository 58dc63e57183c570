/*
 * Builds HEIC and AVIF files with libheif, and reads or alters the property associations inside
 * such files. writeHeic encodes a test picture into a context, hangs the thumbnail, Exif and XMP
 * on its handle, and writes the file last. writePhoneHeic starts from that file and lets ExifTool
 * add the metadata. The association helpers work on finished bytes: itemProperties finds the
 * boxes, ipmaEntries the entry offsets, and the two public functions count or patch them. Failures
 * are thrown as std::runtime_error.
 */
#include "tests/support/Fixtures.h"

#include "tests/support/ImageFiles.h"

#include "KorveloCore/FileFormats/IsoBoxes.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include <libheif/heif.h>

namespace Fixtures {

namespace {

// This and the next four deleters let unique_ptr free libheif's C objects, also when check throws
// halfway through a build.
struct ContextFree
{
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct EncoderRelease
{
    void operator()(heif_encoder *encoder) const { heif_encoder_release(encoder); }
};
struct OptionsFree
{
    void operator()(heif_encoding_options *options) const { heif_encoding_options_free(options); }
};
struct ImageRelease
{
    void operator()(heif_image *image) const { heif_image_release(image); }
};
struct HandleRelease
{
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};

// Turns libheif's returned error into an exception; `step` names the call that failed in its
// message.
void check(heif_error error, const char *step)
{
    if (error.code != heif_error_Ok)
        throw std::runtime_error(std::string("Fixtures: libheif ") + step + ": " + error.message);
}

// A picture of two halves, `colour` on the left and white on the right, and a black
// corner at the top right, so a decoder that turned, mirrored or shifted it shows it.
std::unique_ptr<heif_image, ImageRelease> halves(QSize size, const QColor &colour)
{
    const int width = size.width(), height = size.height();
    heif_image *image = nullptr;
    check(heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image), "image");
    // Owned before the next check, so a failure to add the plane still frees the image.
    std::unique_ptr<heif_image, ImageRelease> owned(image);
    check(heif_image_add_plane(image, heif_channel_interleaved, width, height, 8), "plane");
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // In a 64 x 48 picture the corner covers x from 48 and y below 12, and the colour
            // covers x below 32. The corner is tested first, as it lies within the white half.
            const bool corner = x >= width * 3 / 4 && y < height / 4;
            const QColor pixelColour = corner ? QColor(Qt::black) : x < width / 2 ? colour : QColor(Qt::white);
            // Rows are `stride` bytes apart, which may be more than width * 3.
            uint8_t *pixel = plane + y * stride + x * 3;
            pixel[0] = uint8_t(pixelColour.red());
            pixel[1] = uint8_t(pixelColour.green());
            pixel[2] = uint8_t(pixelColour.blue());
        }
    }
    return owned;
}

// The children of the item properties box: "ipco" and "ipma".
QList<IsoBoxes::Box> itemProperties(const QByteArray &heic)
{
    const auto top = IsoBoxes::children(heic, 0, heic.size());
    const IsoBoxes::Box *meta = top ? IsoBoxes::find(*top, "meta") : nullptr;
    // "meta" is a full box: 4 bytes of version and flags come before its children, hence the + 4.
    // "iprp" below is a plain box and has none. A step that finds nothing passes null or nullopt
    // down to the one check at the end.
    const auto metaChildren = meta ? IsoBoxes::children(heic, meta->payload() + 4, meta->end()) : std::nullopt;
    const IsoBoxes::Box *iprp = metaChildren ? IsoBoxes::find(*metaChildren, "iprp") : nullptr;
    const auto children = iprp ? IsoBoxes::children(heic, iprp->payload(), iprp->end()) : std::nullopt;
    if (!children || !IsoBoxes::find(*children, "ipco") || !IsoBoxes::find(*children, "ipma"))
        throw std::runtime_error("Fixtures: no item properties");
    return *children;
}

// Where each item's entry of the associations starts: its 16-bit number, the count of
// its associations, then one byte each.
QList<qint64> ipmaEntries(const QByteArray &heic)
{
    // The box is copied out at once, because find points into a temporary list that ends with this
    // statement.
    const IsoBoxes::Box ipma = *IsoBoxes::find(itemProperties(heic), "ipma");
    // Version 0 means 16-bit item numbers, and flags 0 mean one byte per association. The steps
    // below hold for that layout alone.
    if (heic.mid(ipma.payload(), 4) != QByteArray(4, '\0'))
        throw std::runtime_error("Fixtures: not the associations libheif writes");
    // The entry count is a 32-bit big-endian number after the version and flags; its low two bytes
    // are read here.
    const quint32 count = quint32(quint8(heic[ipma.payload() + 6]) << 8 | quint8(heic[ipma.payload() + 7]));
    QList<qint64> entries;
    // An entry takes 3 bytes and one more per association: with 4 associations the next entry
    // starts 7 bytes on.
    for (qint64 at = ipma.payload() + 8; quint32(entries.size()) < count; at += 3 + quint8(heic[at + 2]))
        entries.append(at);
    return entries;
}

} // namespace

int associatedItems(const QByteArray &heic)
{
    return int(ipmaEntries(heic).size());
}

QByteArray namingMissingProperty(const QByteArray &heic, int entry)
{
    const IsoBoxes::Box ipco = *IsoBoxes::find(itemProperties(heic), "ipco");
    const auto properties = IsoBoxes::children(heic, ipco.payload(), ipco.end());
    // Skips the item number and the association count, to land on the entry's first association
    // byte.
    const qint64 first = ipmaEntries(heic).at(entry) + 3;
    QByteArray named = heic;
    // The top bit marks the property as essential and is kept; the low 7 bits number the
    // properties from 1. With 5 properties, 0x81 becomes 0x86. The length stays the same, so
    // offsets elsewhere in the file still hold.
    named[first] = char((quint8(heic[first]) & 0x80) | quint8(properties->size() + 1));
    return named;
}

QString writeHeic(const QString &folder, const QString &name, const HeifFields &fields)
{
    const QString path = QDir(folder).filePath(name);
    std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    heif_encoder *encoder = nullptr;
    check(heif_context_get_encoder_for_format(context.get(), fields.av1 ? heif_compression_AV1 : heif_compression_HEVC, &encoder), "encoder");
    std::unique_ptr<heif_encoder, EncoderRelease> ownedEncoder(encoder);
    check(heif_encoder_set_lossy_quality(encoder, 80), "quality");

    const auto image = halves(fields.size, fields.colour);
    if (!fields.icc.isNull())
        check(heif_image_set_raw_color_profile(image.get(), "prof", fields.icc.constData(), size_t(fields.icc.size())), "profile");
    std::unique_ptr<heif_encoding_options, OptionsFree> options(heif_encoding_options_alloc());
    // heif_orientation uses the EXIF numbers 1 to 8, so a cast is enough.
    options->image_orientation = heif_orientation(fields.orientation);
    heif_image_handle *handle = nullptr;
    check(heif_context_encode_image(context.get(), image.get(), encoder, options.get(), &handle), "encode");
    std::unique_ptr<heif_image_handle, HandleRelease> ownedHandle(handle);
    if (!fields.thumbnail.isEmpty()) {
        // libheif scales the picture it is given down to the thumbnail's long side; a
        // picture of the main size in the thumbnail's colour makes it tell apart.
        const auto other = halves(fields.size, fields.thumbnailColour);
        heif_image_handle *thumbnail = nullptr;
        // libheif takes one bounding size, so only the longer side of `thumbnail` counts. The
        // encoder is the main picture's, with its quality of 80.
        check(heif_context_encode_thumbnail(context.get(), other.get(), handle, encoder, nullptr,
                                            std::max(fields.thumbnail.width(), fields.thumbnail.height()), &thumbnail),
              "thumbnail");
        // This frees the handle only; the thumbnail stays in the context and is written with it.
        heif_image_handle_release(thumbnail);
    }
    // libheif stores item data in the order the items were added, one after the other.
    const auto addExif = [&] {
        if (!fields.exif.isNull())
            check(heif_context_add_exif_metadata(context.get(), handle, fields.exif.constData(), int(fields.exif.size())), "Exif");
    };
    if (!fields.xmpFirst)
        addExif();
    if (!fields.xmp.isNull())
        check(heif_context_add_XMP_metadata(context.get(), handle, fields.xmp.constData(), int(fields.xmp.size())), "XMP");
    if (fields.xmpFirst)
        addExif();
    // Until this call everything lives in the context, so an earlier failure leaves no file of
    // this picture behind.
    check(heif_context_write_to_file(context.get(), QFile::encodeName(path).constData()), "write");
    return path;
}

QString writePhoneHeic(const QString &folder, const QString &name, const PhoneFields &fields)
{
    const QString path = writeHeic(folder, name);
    // Each entry is one ExifTool argument, so values with spaces need no quoting. An empty field
    // gives "-TAG=", which tells ExifTool to delete that tag.
    const QStringList assignments{
        QStringLiteral("-EXIF:Make=") + fields.make,
        QStringLiteral("-EXIF:Model=") + fields.model,
        QStringLiteral("-EXIF:DateTimeOriginal=") + fields.dateTimeOriginal,
        QStringLiteral("-EXIF:OffsetTimeOriginal=") + fields.offsetTimeOriginal,
        QStringLiteral("-EXIF:SubSecTimeOriginal=") + fields.subSecTimeOriginal,
        QStringLiteral("-EXIF:ExposureTime=") + fields.exposureTime,
        QStringLiteral("-EXIF:FNumber=") + fields.fNumber,
        QStringLiteral("-EXIF:ISO=") + fields.iso,
        QStringLiteral("-EXIF:FocalLength=") + fields.focalLength,
        QStringLiteral("-EXIF:LensModel=") + fields.lensModel,
        QStringLiteral("-EXIF:SerialNumber=") + fields.serialNumber,
        QStringLiteral("-XMP-xmp:Rating=") + fields.rating,
        QStringLiteral("-XMP-xmp:Label=") + fields.label,
    };
    if (!ImageFiles::exiftoolWrite(assignments, path))
        throw std::runtime_error("Fixtures: ExifTool could not write the phone's metadata");
    return path;
}

} // namespace Fixtures
