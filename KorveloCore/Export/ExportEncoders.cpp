/*
 * Turns a picture into JPEG, TIFF, HEIC or WebP bytes, all in memory. JPEG and WebP are compressed
 * first and the metadata is added to the result, as marker segments spliced in behind the JFIF
 * header or as chunks put through the mux. libtiff writes through callbacks over a growing byte
 * array instead of a file, so that array is complete only once the TIFF is closed. HEIC is left
 * whole to a lazily loaded module. The calls share nothing but that module's resolved function,
 * and an empty array means failure.
 */
#include "KorveloCore/Export/ExportEncoders.h"

#include "KorveloCore/Imaging/ColorProfiles.h"
#include "Platform/Process/LazyModule.h"

#include <QColorSpace>
#include <QLoggingCategory>
#include <QtEndian>

#include <tiffio.h>
#include <turbojpeg.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcEncoders, "korvelo.export")

int percent(double quality)
{
    // Rounds to the nearest whole percent and clamps: 0.853 gives 85, 1.7 gives 100. NaN and
    // infinity give full quality, since lround has no defined result for them.
    return std::isfinite(quality) ? int(std::clamp(std::lround(quality * 100), 0L, 100L)) : 100;
}

// A marker segment: its type, its length (which counts itself) and its data.
QByteArray segment(quint8 marker, const QByteArray &data)
{
    QByteArray bytes;
    bytes.append(char(0xFF)).append(char(marker));
    // High byte first, as JPEG wants: 300 bytes of data give 302, written 01 2E. The field has 16
    // bits, so callers must keep the data to 65,533 bytes.
    const quint16 length = quint16(data.size() + 2);
    bytes.append(char(length >> 8)).append(char(length & 0xFF));
    return bytes + data;
}

// ICC profiles travel in APP2 chunks of at most 65,519 bytes, numbered from 1.
QByteArray iccSegments(const QByteArray &icc)
{
    // The 14 bytes of name, number and count bring a full chunk to 65,533 bytes, the most a
    // segment holds. A 140,000-byte profile makes three chunks, the last of 8,962 bytes.
    constexpr qsizetype room = 65519;
    const qsizetype count = (icc.size() + room - 1) / room;
    // Number and count are one byte each, so a profile needing more than 255 chunks is left out
    // whole.
    if (icc.isEmpty() || count > 255)
        return {};
    QByteArray bytes;
    // The length 12 takes in the terminating zero of "ICC_PROFILE", which is part of the
    // signature.
    for (qsizetype at = 0; at < count; ++at)
        bytes += segment(0xE2, QByteArray("ICC_PROFILE", 12) + char(at + 1) + char(count) + icc.mid(at * room, room));
    return bytes;
}

// The JFIF header turbojpeg writes first, with the density set in dots per inch.
void setDensity(QByteArray &jpeg, double resolution)
{
    // The fixed offsets below hold only when the JFIF segment comes straight after the two-byte
    // start marker; any other layout is left untouched.
    if (jpeg.size() < 20 || quint8(jpeg[2]) != 0xFF || quint8(jpeg[3]) != 0xE0 || !jpeg.mid(6, 5).startsWith("JFIF"))
        return;
    const quint16 density = quint16(std::isfinite(resolution) ? std::clamp(std::lround(resolution), 1L, 65535L) : 300);
    // Unit 1 means dots per inch; the horizontal and vertical densities follow, high byte first,
    // so 300 is 01 2C twice.
    jpeg[13] = 1;
    jpeg[14] = char(density >> 8);
    jpeg[15] = char(density & 0xFF);
    jpeg[16] = char(density >> 8);
    jpeg[17] = char(density & 0xFF);
}

// ---- libtiff in memory ------------------------------------------------------------------

struct Sink
{
    QByteArray bytes;
    qint64 position = 0;
};

tmsize_t sinkRead(thandle_t handle, void *buffer, tmsize_t size)
{
    auto *sink = static_cast<Sink *>(handle);
    // A position past the end gives a negative remainder, clamped to 0 and so read as end of file;
    // with 4 bytes left, a request for 8 returns 4.
    const qint64 count = std::clamp<qint64>(sink->bytes.size() - sink->position, 0, size);
    std::memcpy(buffer, sink->bytes.constData() + sink->position, size_t(count));
    sink->position += count;
    return tmsize_t(count);
}

tmsize_t sinkWrite(thandle_t handle, void *buffer, tmsize_t size)
{
    auto *sink = static_cast<Sink *>(handle);
    // Grows only when the write passes the end: libtiff also seeks back to fill in offsets, and
    // those writes must overwrite in place.
    if (sink->position + size > sink->bytes.size())
        sink->bytes.resize(sink->position + size);
    std::memcpy(sink->bytes.data() + sink->position, buffer, size_t(size));
    sink->position += size;
    return size;
}

toff_t sinkSeek(thandle_t handle, toff_t offset, int whence)
{
    auto *sink = static_cast<Sink *>(handle);
    const qint64 base = whence == SEEK_CUR ? sink->position : whence == SEEK_END ? sink->bytes.size() : 0;
    sink->position = base + qint64(offset);
    return toff_t(sink->position);
}

int sinkClose(thandle_t)
{
    // Nothing to release: the Sink belongs to tiff(), which still reads its bytes after the close.
    return 0;
}

toff_t sinkSize(thandle_t handle)
{
    return toff_t(static_cast<Sink *>(handle)->bytes.size());
}

int tiffMessage(TIFF *, void *, const char *module, const char *format, va_list arguments)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    qCDebug(lcEncoders) << "libtiff:" << (module ? module : "") << text;
    // Non-zero marks the message as handled, so libtiff doesn't pass it on to its global handler.
    return 1;
}

} // namespace

namespace ExportEncoders {

QByteArray jpeg(const QImage &picture, double quality, const QByteArray &exif, const QByteArray &icc, double resolution,
                const QByteArray &iptcSegments)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    tjhandle handle = tjInitCompress();
    if (!handle || rgb.isNull())
        return {};
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // RGB32 pixels lie in memory as B, G, R, unused on a little-endian machine, hence BGRX.
    // Quality starts at 1 here, the lowest turbojpeg takes. The null buffer makes the library
    // allocate, so tjFree must release it on both paths.
    const int result = tjCompress2(handle, rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()), rgb.height(),
                                   TJPF_BGRX, &buffer, &size, TJSAMP_420, std::max(1, percent(quality)), 0);
    tjDestroy(handle);
    if (result != 0) {
        tjFree(buffer);
        return {};
    }
    QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    tjFree(buffer);
    setDensity(bytes, resolution);
    // After the JFIF header, as readers expect: the Exif segment, the profile, the IPTC block.
    const qsizetype afterHeader = quint8(bytes[3]) == 0xE0 ? 4 + ((quint8(bytes[4]) << 8) | quint8(bytes[5])) : 2;
    QByteArray inserted = iccSegments(icc) + iptcSegments;
    // An Exif block too big for one segment is dropped and the picture still goes out. Prepending
    // puts it ahead of the profile.
    if (!exif.isEmpty() && exif.size() + 6 <= 65533)
        inserted.prepend(segment(0xE1, QByteArray("Exif\0\0", 6) + exif));
    bytes.insert(afterHeader, inserted);
    return bytes;
}

QByteArray tiff(const QImage &picture, const QByteArray &icc, double resolution)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        return {};
    Sink sink;
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffMessage, nullptr);
    // Classic TIFF up to its 4 GB; BigTIFF beyond, which few readers take but none misread.
    const bool big = qint64(rgb.width()) * rgb.height() * 3 > (qint64(1) << 31);
    TIFF *file = TIFFClientOpenExt("export", big ? "w8" : "w", &sink, sinkRead, sinkWrite, sinkSeek, sinkClose,
                                   sinkSize, nullptr, nullptr, options);
    TIFFOpenOptionsFree(options);
    if (!file)
        return {};
    const float perInch = std::isfinite(resolution) && resolution > 0 ? float(resolution) : 300.0f;
    TIFFSetField(file, TIFFTAG_IMAGEWIDTH, uint32_t(rgb.width()));
    TIFFSetField(file, TIFFTAG_IMAGELENGTH, uint32_t(rgb.height()));
    TIFFSetField(file, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(file, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(file, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(file, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(file, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(file, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // Must follow the width, sample and bit fields, from which libtiff works out the default strip
    // size.
    TIFFSetField(file, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(file, 0));
    TIFFSetField(file, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(file, TIFFTAG_XRESOLUTION, perInch);
    TIFFSetField(file, TIFFTAG_YRESOLUTION, perInch);
    if (!icc.isEmpty())
        TIFFSetField(file, TIFFTAG_ICCPROFILE, uint32_t(icc.size()), icc.constData());
    bool written = true;
    // Row by row, because QImage pads each line to a multiple of four bytes and the TIFF must not
    // hold that padding.
    for (int row = 0; row < rgb.height() && written; ++row)
        written = TIFFWriteScanline(file, const_cast<uchar *>(rgb.constScanLine(row)), uint32_t(row), 0) == 1;
    written = written && TIFFWriteDirectory(file) == 1;
    TIFFClose(file);
    return written ? sink.bytes : QByteArray();
}

QByteArray heic(const QImage &picture, double quality, const QByteArray &exif, const QByteArray &xmp,
                const QByteArray &icc)
{
    // Looked up on the first call and kept, a null result included, so a failed lookup gives empty
    // bytes from then on.
    static const auto encode = LazyModule::function<QByteArray(const QImage &, int, const QByteArray &, const QByteArray &, const QByteArray &)>(
        "korvelo-heif", "korveloEncodeHeic");
    return encode ? encode(picture, percent(quality), exif, xmp, icc) : QByteArray();
}

QByteArray webp(const QImage &picture, double quality, const QByteArray &xmp, const QByteArray &exif)
{
    QImage rgba = picture;
    const QColorSpace sRGB(QColorSpace::SRgb);
    // A picture with no valid colour space is taken as sRGB already and its values stay as they
    // are.
    if (rgba.colorSpace().isValid() && rgba.colorSpace() != sRGB) {
        std::optional<QImage> converted = ColorProfiles::converted(rgba, sRGB);
        if (!converted)
            return {};
        rgba = *converted;
    }
    rgba = rgba.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull())
        return {};
    uint8_t *encoded = nullptr;
    // Not rounded, as libwebp takes a fraction: 0.853 stays 85.3.
    const float factor = float(std::clamp(std::isfinite(quality) ? quality : 1.0, 0.0, 1.0) * 100);
    const size_t size = WebPEncodeRGBA(rgba.constBits(), rgba.width(), rgba.height(), int(rgba.bytesPerLine()),
                                       factor, &encoded);
    if (size == 0 || !encoded)
        return {};
    const QByteArray bare(reinterpret_cast<const char *>(encoded), qsizetype(size));
    const WebPData image{encoded, size};
    QByteArray assembled;
    if (WebPMux *mux = WebPMuxNew()) {
        const WebPData xmpChunk{reinterpret_cast<const uint8_t *>(xmp.constData()), size_t(xmp.size())};
        const WebPData exifChunk{reinterpret_cast<const uint8_t *>(exif.constData()), size_t(exif.size())};
        WebPData output{nullptr, 0};
        // The final 1 has the mux copy the data. A chunk that can't be set is simply missing from
        // the assembled file.
        if (WebPMuxSetImage(mux, &image, 1) == WEBP_MUX_OK) {
            WebPMuxSetChunk(mux, "XMP ", &xmpChunk, 1);
            if (!exif.isEmpty())
                WebPMuxSetChunk(mux, "EXIF", &exifChunk, 1);
            if (WebPMuxAssemble(mux, &output) == WEBP_MUX_OK)
                assembled = QByteArray(reinterpret_cast<const char *>(output.bytes), qsizetype(output.size));
            WebPDataClear(&output);
        }
        WebPMuxDelete(mux);
    }
    WebPFree(encoded);
    return assembled.isEmpty() ? bare : assembled;
}

} // namespace ExportEncoders
