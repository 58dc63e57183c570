/*
 * Builds the EXIF block for an exported picture, writes metadata into finished TIFF bytes and
 * reads ICC profiles, all through Exiv2. block() copies the source tags that kept() lets through,
 * overwrites those that must describe the new file, and encodes the result; intoTiff() decodes
 * such a block again and lays it over a TIFF's own tags. ImageSource::prepareExiv2() runs before
 * each open. Errors caught here are logged and turn into a null or empty result, so callers test
 * for emptiness.
 */
#include "KorveloCore/Export/ExportExif.h"

#include "KorveloCore/Imaging/ImageSource.h"

#include <QFile>
#include <QLoggingCategory>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

namespace {

Q_LOGGING_CATEGORY(lcExportExif, "korvelo.export")

using Set = ExportSettings::MetadataSet;

// Null covers both a file Exiv2 can't open and one whose metadata it can't read; the callers here
// treat either as a photo that carries nothing.
std::unique_ptr<Exiv2::Image> opened(const QString &path)
{
    ImageSource::prepareExiv2();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (!image.get())
            return nullptr;
        image->readMetadata();
        // release() hands the image over from Exiv2's pointer to the unique_ptr, so that only one
        // of them deletes it.
        return std::unique_ptr<Exiv2::Image>(image.release());
    } catch (const std::exception &error) {
        qCDebug(lcExportExif) << "no camera data from" << path << error.what();
        return nullptr;
    }
}

// IFD0's tags that describe the photo; the others describe how the source stored its
// pixels (strips, tiles, sample layout, sub-images), which the new file does on its own.
bool isDescriptive(const std::string &tag)
{
    static const std::set<std::string> tags{"Make", "Model", "Software", "DateTime", "Artist", "Copyright",
                                            "ImageDescription", "HostComputer", "DocumentName"};
    return tags.count(tag) != 0;
}

bool isCaptureTime(const std::string &tag)
{
    static const std::set<std::string> tags{"DateTimeOriginal", "DateTimeDigitized", "SubSecTimeOriginal",
                                            "OffsetTimeOriginal"};
    return tags.count(tag) != 0;
}

// block() asks this only for the sets All and AllExceptCamera, so a set other than All means the
// latter here. Groups not named below, the thumbnail's directory among them, end at the final
// false. With AllExceptCamera, for example, Photo's DateTimeOriginal stays, while Photo's FNumber
// and Image's Model are dropped.
bool kept(const Exiv2::Exifdatum &datum, Set set, bool removeLocation)
{
    const std::string group = datum.groupName();
    const std::string tag = datum.tagName();
    if (group == "GPSInfo")
        return !removeLocation;
    if (group == "Image")
        return set == Set::All && isDescriptive(tag);
    if (group == "Photo")
        return set == Set::All ? tag != "MakerNote" && tag != "InteroperabilityTag" : isCaptureTime(tag);
    return false;
}

// (made by Exiv2 and read from text: a value type built here would carry type information
// pointing into Exiv2's data, which the program's link cannot leave until Exiv2 is loaded)
Exiv2::Value::AutoPtr perInch(double resolution)
{
    Exiv2::Value::AutoPtr value = Exiv2::Value::create(Exiv2::unsignedRational);
    // 72 becomes "7200/100"; zero, a negative number, NaN or anything from a million up becomes
    // "30000/100". The upper bound also keeps the numerator within the 32 bits of an EXIF
    // rational.
    const double usable = std::isfinite(resolution) && resolution > 0 && resolution < 1e6 ? resolution : 300;
    value->read(std::to_string(std::lround(usable * 100)) + "/100");
    return value;
}

// The count is passed because the bytes are not a C string: the components value ends in a zero
// byte that belongs to it, and the versions are stored as four characters with no terminator.
Exiv2::Value::AutoPtr undefined(const char *bytes, long count)
{
    Exiv2::Value::AutoPtr value = Exiv2::Value::create(Exiv2::undefined);
    value->read(reinterpret_cast<const Exiv2::byte *>(bytes), count, Exiv2::littleEndian);
    return value;
}

// What the EXIF directory must say of the file it sits in, not of the source.
void describeNewFile(Exiv2::ExifData &exif, const ExportExif::NewFile &file)
{
    // A version copied from the source stays; the tags after it are set whatever the source said.
    if (exif.findKey(Exiv2::ExifKey("Exif.Photo.ExifVersion")) == exif.end())
        exif["Exif.Photo.ExifVersion"].setValue(undefined("0232", 4).get());
    exif["Exif.Photo.FlashpixVersion"].setValue(undefined("0100", 4).get());
    exif["Exif.Photo.ColorSpace"] = uint16_t(file.sRGB ? 1 : 0xFFFF);
    // Only compressed files have these; TIFF states its size and components in IFD0.
    if (file.compressed) {
        exif["Exif.Photo.PixelXDimension"] = uint32_t(file.pixels.width());
        exif["Exif.Photo.PixelYDimension"] = uint32_t(file.pixels.height());
        exif["Exif.Photo.ComponentsConfiguration"].setValue(undefined("\x01\x02\x03\x00", 4).get());
        return;
    }
    // With the set All the source's own values came along through kept(), so they have to be taken
    // out again. Each key is looked up anew because erasing invalidates iterators into the tags.
    for (const char *key : {"Exif.Photo.PixelXDimension", "Exif.Photo.PixelYDimension"})
        if (const auto tag = exif.findKey(Exiv2::ExifKey(key)); tag != exif.end())
            exif.erase(tag);
    if (const auto components = exif.findKey(Exiv2::ExifKey("Exif.Photo.ComponentsConfiguration"));
             components != exif.end())
        exif.erase(components);
}

} // namespace

namespace ExportExif {

QByteArray block(const QString &source, ExportSettings::MetadataSet set, bool removeLocation, double resolution,
                 const NewFile &file, const QString &copyright)
{
    Exiv2::ExifData exif;
    // The other sets never open the source; their block holds only the tags set below.
    if (set == Set::All || set == Set::AllExceptCamera) {
        if (const std::unique_ptr<Exiv2::Image> image = opened(source))
            for (const Exiv2::Exifdatum &datum : image->exifData())
                if (kept(datum, set, removeLocation))
                    exif.add(datum);
    }
    try {
        // operator[] returns the tag of that key or creates it, so assigning never leaves two of
        // one kind.
        exif["Exif.Image.Orientation"] = uint16_t(1);
        exif["Exif.Image.XResolution"].setValue(perInch(resolution).get());
        exif["Exif.Image.YResolution"].setValue(perInch(resolution).get());
        exif["Exif.Image.ResolutionUnit"] = uint16_t(2);
        if (file.compressed)
            exif["Exif.Image.YCbCrPositioning"] = uint16_t(1);
        if (!copyright.isEmpty())
            exif["Exif.Image.Copyright"] = copyright.toStdString();
        // Asks what was really copied, not which set was chosen: a source without Photo tags gets
        // no EXIF directory here, even when its GPS tags travel.
        if (std::any_of(exif.begin(), exif.end(), [](const Exiv2::Exifdatum &d) { return d.groupName() == "Photo"; }))
            describeNewFile(exif, file);
        exif.sortByKey();
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
        return QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
    } catch (const std::exception &error) {
        qCWarning(lcExportExif) << "the camera data of" << source << "could not be encoded:" << error.what();
        return {};
    }
}

QByteArray intoTiff(const QByteArray &tiff, const QByteArray &exif, const QByteArray &xmp, const QByteArray &iim)
{
    ImageSource::prepareExiv2();
    try {
        Exiv2::Image::AutoPtr image =
            Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(tiff.constData()), long(tiff.size()));
        if (!image.get())
            return {};
        image->readMetadata();
        Exiv2::ExifData block;
        if (!exif.isEmpty())
            Exiv2::ExifParser::decode(block, reinterpret_cast<const Exiv2::byte *>(exif.constData()), uint32_t(exif.size()));
        // A reference, so the tags go straight into the image. Tags the TIFF already has and the
        // block doesn't name keep their values.
        Exiv2::ExifData &carried = image->exifData();
        for (const Exiv2::Exifdatum &datum : block)
            carried[datum.key()] = datum.value();
        if (!iim.isEmpty())
            Exiv2::IptcParser::decode(image->iptcData(), reinterpret_cast<const Exiv2::byte *>(iim.constData()), uint32_t(iim.size()));
        if (!xmp.isEmpty()) {
            image->setXmpPacket(xmp.toStdString());
            // Written as given, so the packet keeps its toolkit and layout.
            image->writeXmpFromPacket(true);
        }
        // Up to here only the image's metadata in memory has changed; this call puts it into the
        // bytes that io() then gives back.
        image->writeMetadata();
        Exiv2::BasicIo &io = image->io();
        // Reading starts at the current position, so go back to the beginning to get the whole
        // file.
        io.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf written = io.read(long(io.size()));
        return QByteArray(reinterpret_cast<const char *>(written.pData_), qsizetype(written.size_));
    } catch (const std::exception &error) {
        qCWarning(lcExportExif) << "Exiv2 could not write a TIFF's metadata:" << error.what();
        return {};
    }
}

QByteArray iccProfile(const QString &path)
{
    const std::unique_ptr<Exiv2::Image> image = opened(path);
    if (!image || !image->iccProfileDefined())
        return {};
    const Exiv2::DataBuf *profile = image->iccProfile();
    // The profile belongs to the image, which is destroyed on return, so its bytes are copied.
    return QByteArray(reinterpret_cast<const char *>(profile->pData_), qsizetype(profile->size_));
}

} // namespace ExportExif
