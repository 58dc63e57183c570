/*
 * Decodes picture files and byte streams into QImages, scaled down to a wished long side, and
 * tells the size of pictures. file() and size() go by the first 16 bytes, not by the extension,
 * and pass the path on to the reader for that format; LibRaw is asked before the TIFF and Qt
 * readers. The JPEG, WebP, TIFF and HEIF paths weigh the declared size against the byte count
 * before they decode. RAW and HEIF work is done in modules loaded on demand. Failure comes back as
 * a null image, an empty array or no size.
 */
#include "KorveloCore/Imaging/ImageDecoders.h"

#include "KorveloCore/FileFormats/IsoBoxes.h"
#include "KorveloCore/FileFormats/PSD.h"
#include "KorveloCore/Imaging/HeifFile.h"
#include "KorveloCore/Imaging/LibRaw/LibRawFile.h"
#include "KorveloCore/Imaging/PreviewChoice.h"
#include "KorveloCore/Imaging/TiffBands.h"
#include "KorveloCore/Support/FileHead.h"
#include "KorveloCore/Support/PixelBudget.h"
#include "Platform/Process/LazyModule.h"
#include "Platform/Process/PagesAhead.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>

#include <tiffio.h>
#include <turbojpeg.h>
#include <webp/decode.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

Q_LOGGING_CATEGORY(lcDecoders, "korvelo.image")

namespace ImageDecoders {

namespace {

using PixelBudget::isPlausible;

// The size with the long side `maxPixel` and the short side rounded to the nearest pixel.
QSize fitted(QSize size, int maxPixel)
{
    const bool wide = size.width() >= size.height();
    const qint64 longSide = wide ? size.width() : size.height();
    const qint64 shortSide = wide ? size.height() : size.width();
    // Adding half the divisor rounds to nearest: 6000 x 4000 at 1000 gives 8006000 / 12000 = 667.
    // The 64-bit sides keep the product from overflowing, and a very thin picture still gets one
    // pixel. The long side must be above zero, as it is the divisor.
    const int other = int(std::max<qint64>(1, (shortSide * maxPixel * 2 + longSide) / (longSide * 2)));
    return wide ? QSize(maxPixel, other) : QSize(other, maxPixel);
}

std::optional<QSize> positive(QSize size)
{
    // Turns Qt's invalid size (-1 x -1) and empty sizes into "not known", so callers have one case
    // to test.
    return size.width() > 0 && size.height() > 0 ? std::optional(size) : std::nullopt;
}

// ---- JPEG (libjpeg-turbo) -------------------------------------------------------------

struct TurboHandle
{
    explicit TurboHandle(tjhandle handle) : handle(handle) {}
    ~TurboHandle()
    {
        if (handle)
            tjDestroy(handle);
    }
    // A copy would destroy the same handle twice.
    TurboHandle(const TurboHandle &) = delete;
    TurboHandle &operator=(const TurboHandle &) = delete;
    tjhandle handle;
};

// One handle per thread: creating one costs more than decoding a small thumbnail.
tjhandle decompressor()
{
    // Made on a thread's first call and destroyed when that thread ends. The handle can be null
    // when libjpeg-turbo fails to create it.
    thread_local TurboHandle handle(tjInitDecompress());
    return handle.handle;
}

tjhandle compressor()
{
    thread_local TurboHandle handle(tjInitCompress());
    return handle.handle;
}

// The smallest DCT scaling whose result still covers `maxPixel` on the long side, so the
// final smooth downscale has enough pixels to work with.
tjscalingfactor scalingFor(int width, int height, int maxPixel)
{
    // Full size is the starting point and stays the answer when the picture is already smaller
    // than `maxPixel`.
    tjscalingfactor best{1, 1};
    if (maxPixel <= 0)
        return best;
    int count = 0;
    const tjscalingfactor *factors = tjGetScalingFactors(&count);
    const int longSide = std::max(width, height);
    for (int i = 0; factors && i < count; ++i) {
        const tjscalingfactor f = factors[i];
        // The library lists enlarging factors too, such as 2/1; these are passed over.
        if (f.num > f.denom)
            continue;
        const int scaled = TJSCALED(longSide, f);
        // For a long side of 6000 and `maxPixel` 1000, 1/8 gives 750 and is too small, while 1/4
        // gives 1500 and beats 3/8 with 2250.
        if (scaled >= maxPixel && scaled < TJSCALED(longSide, best))
            best = f;
    }
    return best;
}

// The reducing DCT scaling whose long side lies nearest `maxPixel`, when that is within a
// tenth of it.
std::optional<tjscalingfactor> nearScaling(int width, int height, int maxPixel)
{
    int count = 0;
    const tjscalingfactor *factors = tjGetScalingFactors(&count);
    const int longSide = std::max(width, height);
    std::optional<tjscalingfactor> best;
    // One more than a tenth, because the comparison below is strict: for 1000 the start is 101, so
    // a distance of exactly 100 still counts. A long side of 7600 then takes 1/8 (950), while 6000
    // finds nothing, with 750 and 1500 both too far off.
    int bestDistance = maxPixel / 10 + 1;
    for (int i = 0; factors && maxPixel > 0 && i < count; ++i) {
        const tjscalingfactor f = factors[i];
        const int distance = std::abs(TJSCALED(longSide, f) - maxPixel);
        if (f.num <= f.denom && distance < bestDistance) {
            best = f;
            bestDistance = distance;
        }
    }
    return best;
}

// Adobe writes CMYK JPEGs inverted, which is also how libjpeg hands them back.
void cmykToRgb(QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        uchar *p = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, p += 4) {
            // All four values are read before the first write, since the result goes into the same
            // four bytes.
            const int c = p[0], m = p[1], ye = p[2], k = p[3];
            // Inverted values hold the light left over, not the ink, so multiplying by k darkens:
            // c = 255 (no cyan) with k = 128 gives red 128. Red goes to p[2] because the pixels of
            // Format_RGB32 lie in memory as blue, green, red, alpha on little-endian machines.
            p[2] = uchar(c * k / 255);
            p[1] = uchar(m * k / 255);
            p[0] = uchar(ye * k / 255);
            p[3] = 255;
        }
    }
}

// Decodes the whole stream into `image`, sized for it, whose fresh pages other cores fault
// in ahead of the decoder's rows. A warning (a truncated or slightly damaged stream) still
// leaves a usable picture, the missing part grey, which is what a photographer expects to
// see.
bool decodeInto(tjhandle handle, QByteArrayView bytes, QImage &image, TJPF pixelFormat)
{
    const PagesAhead pages(image.bits(), std::size_t(image.sizeInBytes()));
    // The first two flags trade a little accuracy for speed. The third makes the decoder give up
    // on a progressive stream with an excessive number of scans, which could otherwise keep it
    // busy for very long.
    const int flags = TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE | TJFLAG_LIMITSCANS;
    // libjpeg-turbo works out the DCT scaling from the width and height passed here, so the image
    // must have the exact TJSCALED size of a supported factor. With another size the decoder would
    // pick a smaller factor and leave part of the image unfilled.
    return tjDecompress2(handle, reinterpret_cast<const unsigned char *>(bytes.data()),
                         static_cast<unsigned long>(bytes.size()), image.bits(), image.width(),
                         int(image.bytesPerLine()), image.height(), pixelFormat, flags)
            == 0
        || tjGetErrorCode(handle) == TJERR_WARNING;
}

// ---- TIFF (libtiff) -------------------------------------------------------------------

struct MemoryFile
{
    // Only a view: the bytes must stay alive until the TIFF handle is closed.
    QByteArrayView bytes;
    qint64 position = 0;
};

tmsize_t memoryRead(thandle_t handle, void *buffer, tmsize_t size)
{
    auto *file = static_cast<MemoryFile *>(handle);
    // memorySeek() allows a position beyond the end, where the difference is negative; the clamp
    // makes such a read return 0 bytes.
    const qint64 available = std::max<qint64>(0, file->bytes.size() - file->position);
    const qint64 count = std::min<qint64>(size, available);
    if (count > 0)
        std::memcpy(buffer, file->bytes.data() + file->position, size_t(count));
    file->position += count;
    return tmsize_t(count);
}

tmsize_t memoryWrite(thandle_t, void *, tmsize_t)
{
    // The handle is opened for reading, so there is nothing to write; 0 reports that no byte was
    // taken.
    return 0;
}

toff_t memorySeek(thandle_t handle, toff_t offset, int whence)
{
    auto *file = static_cast<MemoryFile *>(handle);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = file->position;
    else if (whence == SEEK_END)
        base = file->bytes.size();
    // toff_t is unsigned, so a step backwards arrives as a huge number; the cast to a signed type
    // turns it back into, say, -8. SEEK_SET keeps the base at 0.
    const qint64 target = base + qint64(offset);
    if (target < 0)
        return toff_t(-1);
    file->position = target;
    return toff_t(target);
}

int memoryClose(thandle_t)
{
    // The bytes belong to the caller, so closing releases nothing.
    return 0;
}

toff_t memorySize(thandle_t handle)
{
    return toff_t(static_cast<MemoryFile *>(handle)->bytes.size());
}

int tiffMessage(TIFF *, void *, const char *module, const char *format, va_list arguments)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    qCDebug(lcDecoders) << "libtiff:" << (module ? module : "") << text;
    // A non-zero return tells libtiff that the message is dealt with, so its global handlers stay
    // silent.
    return 1;
}

struct TiffOptions
{
    TiffOptions() : options(TIFFOpenOptionsAlloc())
    {
        // Handlers set through the options apply to this one handle, not to the whole process, so
        // other users of libtiff keep their own.
        TIFFOpenOptionsSetErrorHandlerExtR(options, tiffMessage, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(options, tiffMessage, nullptr);
        // Caps each single allocation, so that a damaged tag asking for an absurd amount fails the
        // read instead of draining memory.
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(PixelBudget::mostDecodeBytes));
    }
    ~TiffOptions() { TIFFOpenOptionsFree(options); }
    TiffOptions(const TiffOptions &) = delete;
    TiffOptions &operator=(const TiffOptions &) = delete;
    TIFFOpenOptions *options;
};

struct TiffCloser
{
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};

// The first directory in stored pixel order: asking libtiff for the file's own
// orientation makes it flip nothing, so the caller's EXIF orientation applies once.
QImage decodeTiff(TIFF *tiff, qint64 fileBytes, int maxPixel)
{
    uint32_t width = 0, height = 0;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    if (!isPlausible(width, height, fileBytes))
        return {};
    // Too large to hold at four bytes a pixel, so the picture is read in reduced form rather than
    // in one piece.
    if (!PixelBudget::fitsDecode(width, height, 4))
        return TiffBands::reduced(tiff, width, height, orientation, maxPixel);
    QImage image(int(width), int(height), QImage::Format_RGBA8888);
    if (image.isNull())
        return {};
    // libtiff packs a pixel with red in the lowest byte, which on little-endian machines is the
    // byte order of Format_RGBA8888. Rows of four-byte pixels need no padding, so the image can
    // serve as one continuous raster.
    auto *raster = reinterpret_cast<uint32_t *>(image.bits());
    // The closing 1 stops at the first error, so a damaged strip yields no picture at all, unlike
    // a damaged JPEG.
    if (!TIFFReadRGBAImageOriented(tiff, width, height, raster, orientation, 1))
        return {};
    return scaledToFit(image, maxPixel);
}

QImage tiffFile(const QString &path, int maxPixel)
{
    TiffOptions options;
    // "r" opens for reading and "m" turns off libtiff's memory mapping. The handle is declared
    // after the options, so it is closed before they are freed.
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpenExt(QFile::encodeName(path).constData(), "rm", options.options));
    if (!tiff)
        return {};
    return decodeTiff(tiff.get(), QFileInfo(path).size(), maxPixel);
}

// ---- HEIF and AVIF (libheif, in the HEIF module) ------------------------------------------

std::optional<QSize> heifSize(const QString &path)
{
    const std::unique_ptr<HeifFile> heif = HeifFile::open(path);
    // The coded size, before the container's transforms, whereas heifPicture() judges the size as
    // shown.
    return heif ? positive(heif->codedSize()) : std::nullopt;
}

// The picture `decode` gives, scaled to fit; never decoded when a file of `fileBytes`
// could not plausibly hold a picture of `size`.
QImage decodeHeif(QSize size, qint64 fileBytes, int maxPixel, const std::function<QImage()> &decode)
{
    // Only the size has been read at this point; `decode` runs after the check, which is why it
    // comes as a function and not as a finished image.
    if (!isPlausible(size.width(), size.height(), fileBytes))
        return {};
    return scaledToFit(decode(), maxPixel);
}

QImage heifPicture(HeifFile &heif, qint64 fileBytes, int maxPixel)
{
    return decodeHeif(heif.size(), fileBytes, maxPixel, [&] { return heif.picture(); });
}

// The thumbnail item to decode for `maxPixel`, as PreviewChoice picks among previews;
// -1 when there is none.
qsizetype heifThumbnailIndex(const HeifFile &heif, int maxPixel)
{
    // Kept in the order of thumbnailSizes(), so the index chosen from this list also fits
    // thumbnail().
    QList<int> longSides;
    for (const QSize size : heif.thumbnailSizes())
        longSides.append(std::max(size.width(), size.height()));
    return PreviewChoice::best(longSides, maxPixel);
}

QImage heifThumbnailPicture(HeifFile &heif, qsizetype index, qint64 fileBytes, int maxPixel)
{
    // value() gives an invalid size for an index out of range, where at() would assert.
    return decodeHeif(heif.thumbnailSizes().value(index), fileBytes, maxPixel, [&] { return heif.thumbnail(index); });
}

QImage heifFile(const QString &path, int maxPixel)
{
    const std::unique_ptr<HeifFile> heif = HeifFile::open(path);
    return heif ? heifPicture(*heif, QFileInfo(path).size(), maxPixel) : QImage();
}

// ---- WebP (libwebp) -------------------------------------------------------------------

QImage webp(QByteArrayView bytes, int maxPixel)
{
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.data());
    WebPDecoderConfig config;
    // The first call fails when header and library versions of libwebp don't match. The second
    // reads only the stream's header, enough to judge the size before pixels are allocated.
    if (!WebPInitDecoderConfig(&config) || WebPGetFeatures(data, size_t(bytes.size()), &config.input) != VP8_STATUS_OK)
        return {};
    const int width = config.input.width, height = config.input.height;
    if (!isPlausible(width, height, bytes.size()))
        return {};
    QSize target(width, height);
    if (maxPixel > 0 && std::max(width, height) > maxPixel) {
        target = fitted(QSize(width, height), maxPixel);
        // libwebp scales while it decodes, so the image is only as large as the target. A picture
        // already within `maxPixel` keeps its size.
        config.options.use_scaling = 1;
        config.options.scaled_width = target.width();
        config.options.scaled_height = target.height();
    }
    QImage image(target, QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    // Blue, green, red, alpha with alpha not multiplied in: the memory layout of Format_ARGB32 on
    // little-endian machines.
    config.output.colorspace = MODE_BGRA;
    // The decoder writes straight into the image's own memory, so WebPFreeDecBuffer() below leaves
    // those pixels alone.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.bits();
    config.output.u.RGBA.stride = int(image.bytesPerLine());
    config.output.u.RGBA.size = size_t(image.sizeInBytes());
    const bool decoded = WebPDecode(data, size_t(bytes.size()), &config) == VP8_STATUS_OK;
    WebPFreeDecBuffer(&config.output);
    return decoded ? image : QImage();
}

// ---- camera RAW (LibRaw) --------------------------------------------------------------

// LibRaw works in the RAW module, loaded with the first RAW file; without it no RAW file
// is read (the loader says why in the log).
template<typename Function> Function *libRaw(const char *name)
{
    return LazyModule::function<Function>("korvelo-raw", name);
}

void setRawSizeBatch(bool begins)
{
    // The lookup runs once and its outcome is kept, null included, so a function not found the
    // first time isn't looked for again in this run. The other static lookups here work alike.
    static const auto batch = libRaw<void(bool)>("korveloRawSizeBatch");
    if (batch)
        batch(begins);
}

QImage librawRendering(const QString &path, bool halfSize, bool stored)
{
    static const auto rendered = libRaw<QImage(const QString &, bool, bool)>("korveloRawRendering");
    return rendered ? rendered(path, halfSize, stored) : QImage();
}

// Only reached for RAW files without a usable embedded preview.
QImage rawFile(const QString &path, int maxPixel)
{
    return scaledToFit(librawRendering(path, true, true), maxPixel);
}

// ---- everything else (Qt) -------------------------------------------------------------

QImage qtFile(const QString &path, int maxPixel)
{
    QImageReader reader(path);
    // Leaves the stored orientation unapplied, as decodeTiff() does, so that the caller applies it
    // once.
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (size.isValid() && !isPlausible(size.width(), size.height(), QFileInfo(path).size()))
        return {};
    // Lets the format's reader scale as it decodes where it can; scaledToFit() then finds nothing
    // left to do. When the size can't be told in advance, all scaling falls to scaledToFit().
    if (size.isValid() && maxPixel > 0 && std::max(size.width(), size.height()) > maxPixel)
        reader.setScaledSize(fitted(size, maxPixel));
    return scaledToFit(reader.read(), maxPixel);
}

bool isTiffHeader(QByteArrayView head)
{
    // The length is given because the marks contain a zero byte: taken as a plain literal, "MM\0*"
    // would end after "MM" and match far too much. The two marks are the little-endian and
    // big-endian forms.
    return head.startsWith(QByteArrayView("II*\0", 4)) || head.startsWith(QByteArrayView("MM\0*", 4));
}

bool isJpegHeader(QByteArrayView head)
{
    return head.startsWith("\xFF\xD8\xFF");
}

bool isWebPHeader(QByteArrayView head)
{
    // Bytes 4 to 7 hold the RIFF length and are skipped. The size test comes first because
    // sliced(8, 4) needs 12 bytes.
    return head.size() >= 12 && head.startsWith("RIFF") && head.sliced(8, 4) == QByteArrayView("WEBP");
}

// The declared size of a JPEG, WebP or Photoshop file's picture.
std::optional<QSize> headerSize(QByteArrayView bytes)
{
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.data());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (bytes.startsWith("8BPS"))
        return PSD::pictureSize(bytes);
    if (bytes.startsWith("RIFF")) {
        // WebPGetInfo() returns 0 on failure, while tjDecompressHeader3() below returns 0 on
        // success, hence the opposite tests.
        if (!WebPGetInfo(data, size_t(bytes.size()), &width, &height))
            return std::nullopt;
    } else if (tjDecompressHeader3(decompressor(), data, static_cast<unsigned long>(bytes.size()), &width, &height,
                                   &subsampling, &colorspace)
               != 0) {
        return std::nullopt;
    }
    return positive(QSize(width, height));
}

std::optional<QSize> tiffSize(const QString &path)
{
    TiffOptions options;
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpenExt(QFile::encodeName(path).constData(), "rm", options.options));
    uint32_t width = 0, height = 0;
    if (!tiff || !TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width)
        || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
        return std::nullopt;
    // A width of 4000000000 would turn negative as an int; capped first, it stays a large positive
    // number.
    constexpr uint32_t most = std::numeric_limits<int>::max();
    return positive(QSize(int(std::min(width, most)), int(std::min(height, most))));
}

} // namespace

QImage scaledToFit(const QImage &image, int maxPixel)
{
    // Pictures are never enlarged, and a `maxPixel` of zero or less means no limit.
    if (image.isNull() || maxPixel <= 0 || std::max(image.width(), image.height()) <= maxPixel)
        return image;
    // fitted() has already kept the proportions, so Qt is told to take the size as it is.
    return image.scaled(fitted(image.size(), maxPixel), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage jpeg(QByteArrayView bytes, int maxPixel, Fit fit)
{
    tjhandle handle = decompressor();
    if (!handle || bytes.size() < 4)
        return {};
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle, data, static_cast<unsigned long>(bytes.size()), &width, &height, &subsampling,
                            &colorspace) != 0)
        return {};
    if (!isPlausible(width, height, bytes.size()))
        return {};
    const auto near = fit == Fit::Near ? nearScaling(width, height, maxPixel) : std::nullopt;
    // A 7600 x 5000 JPEG at 1000 with Fit::Near decodes at 1/8 to 950 x 625 and is returned so.
    // Otherwise it decodes at 1/4 to 1900 x 1250 and is then smoothly scaled to 1000. Near finds
    // nothing for a `maxPixel` of zero, which leaves full size.
    const tjscalingfactor scale = near.value_or(scalingFor(width, height, maxPixel));
    // libjpeg-turbo doesn't convert four-channel JPEGs to RGB itself. They are decoded as CMYK
    // into the same four bytes a pixel and converted in place afterwards.
    const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
    QImage image(TJSCALED(width, scale), TJSCALED(height, scale), QImage::Format_RGB32);
    if (image.isNull() || !decodeInto(handle, bytes, image, cmyk ? TJPF_CMYK : TJPF_BGRX))
        return {};
    if (cmyk)
        cmykToRgb(image);
    return near ? image : scaledToFit(image, maxPixel);
}

QImage tiff(QByteArrayView bytes, int maxPixel)
{
    // Declared before the handle and so destroyed after it: TIFFClose() still calls back with this
    // address.
    MemoryFile memory{bytes};
    TiffOptions options;
    std::unique_ptr<TIFF, TiffCloser> handle(TIFFClientOpenExt("memory", "rm", &memory, memoryRead, memoryWrite,
                                                               memorySeek, memoryClose, memorySize, nullptr, nullptr,
                                                               options.options));
    if (!handle)
        return {};
    return decodeTiff(handle.get(), bytes.size(), maxPixel);
}

QImage file(const QString &path, int maxPixel)
{
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        return {};
    // peek() leaves the position at the start, so a later readAll() still gets the whole file.
    const QByteArray head = input.peek(16);
    if (isJpegHeader(head)) {
        // Mapping avoids copying a large camera JPEG before the decoder skims it.
        if (uchar *mapped = input.map(0, input.size()))
            return jpeg(QByteArrayView(mapped, input.size()), maxPixel);
        // Reached when the file can't be mapped, as on some file systems.
        return jpeg(input.readAll(), maxPixel);
    }
    if (IsoBoxes::isHeif(head))
        return heifFile(path, maxPixel);
    if (isWebPHeader(head))
        return webp(input.readAll(), maxPixel);
    if (head.startsWith("8BPS"))
        return PSD::mergedPicture(path, maxPixel);
    // Many RAW formats, DNG and NEF among them, begin with a TIFF header. Asked first, the TIFF
    // reader would take them for ordinary TIFFs and could return just a small embedded picture.
    if (QImage rendered = rawFile(path, maxPixel); !rendered.isNull())
        return rendered;
    if (isTiffHeader(head))
        return tiffFile(path, maxPixel);
    return qtFile(path, maxPixel);
}

QImage heifThumbnail(const QString &path, int maxPixel)
{
    const std::unique_ptr<HeifFile> heif = HeifFile::open(path);
    const qsizetype index = heif ? heifThumbnailIndex(*heif, maxPixel) : -1;
    return index < 0 ? QImage() : heifThumbnailPicture(*heif, index, QFileInfo(path).size(), maxPixel);
}

QImage heifSheetPicture(const QString &path, int maxPixel)
{
    const std::unique_ptr<HeifFile> heif = HeifFile::open(path);
    if (!heif)
        return {};
    const qint64 fileBytes = QFileInfo(path).size();
    const int full = std::max(heif->size().width(), heif->size().height());
    // Capped at the picture's own long side, so that a small picture doesn't demand a thumbnail
    // larger than itself.
    const int wanted = maxPixel > 0 ? std::min(maxPixel, full) : full;
    if (const qsizetype index = heifThumbnailIndex(*heif, maxPixel); index >= 0) {
        const QSize thumbnail = heif->thumbnailSizes().at(index);
        // A thumbnail may fall short by half: for a wanted 500, one of 320 is taken (640 >= 500)
        // and one of 160 is not. If the chosen one fails to decode, the primary image is decoded
        // instead.
        if (2 * std::max(thumbnail.width(), thumbnail.height()) >= wanted) {
            if (QImage picture = heifThumbnailPicture(*heif, index, fileBytes, maxPixel); !picture.isNull())
                return picture;
        }
    }
    return heifPicture(*heif, fileBytes, maxPixel);
}

std::optional<QSize> size(const QString &path)
{
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = input.peek(16);
    if (isJpegHeader(head) || isWebPHeader(head) || head.startsWith("8BPS")) {
        // Mapped, not read: only the header's pages are touched.
        const uchar *mapped = input.map(0, input.size());
        return mapped ? headerSize(QByteArrayView(mapped, input.size())) : std::nullopt;
    }
    if (IsoBoxes::isHeif(head))
        return heifSize(path);
    // RAW goes before TIFF for the same reason as in file().
    if (const auto raw = rawSize(path))
        return raw;
    if (isTiffHeader(head))
        return tiffSize(path);
    return positive(QImageReader(path).size());
}

std::optional<QSize> rawSize(const QString &path)
{
    return rawSize(path, FileHead());
}

// Tells the RAW module that a batch begins; the destructor tells it that the batch is over, also
// when the scope is left early.
RawSizeBatch::RawSizeBatch()
{
    setRawSizeBatch(true);
}

RawSizeBatch::~RawSizeBatch()
{
    setRawSizeBatch(false);
}

std::optional<QSize> rawSize(const QString &path, const FileHead &head)
{
    static const auto measured = libRaw<std::optional<QSize>(const QString &, const FileHead &)>("korveloRawSize");
    return measured ? measured(path, head) : std::nullopt;
}

QImage rawRendering(const QString &path, int maxPixel)
{
    // Half size is already demosaiced well enough when the picture is to be that small.
    const std::optional<QSize> full = maxPixel > 0 ? rawSize(path) : std::nullopt;
    // Half size must still cover `maxPixel`: a 6000 long side at 2000 passes (6000 >= 4000) and is
    // rendered at about 3000, at 4000 it needs the full rendering. An unknown size also means full
    // rendering.
    const bool halfSize = full && std::max(full->width(), full->height()) >= 2 * maxPixel;
    return scaledToFit(librawRendering(path, halfSize, false), maxPixel);
}

std::optional<QSize> rawPreviewSize(const QString &path)
{
    static const auto measured = libRaw<std::optional<QSize>(const QString &)>("korveloRawPreviewSize");
    return measured ? measured(path) : std::nullopt;
}

QImage rawRendered(const QString &path)
{
    return librawRendering(path, false, true);
}

QImage rawPreview(const QString &path, int maxPixel)
{
    static const auto found = libRaw<LibRawFile::Preview(const QString &)>("korveloRawPreview");
    if (!found)
        return {};
    const LibRawFile::Preview preview = found(path);
    // The JPEG form goes first, since jpeg() can shrink while decoding; the bitmap is used only
    // when there are no JPEG bytes.
    return preview.jpeg.isEmpty() ? scaledToFit(preview.bitmap, maxPixel) : jpeg(preview.jpeg, maxPixel);
}

QByteArray encodeJpeg(const QImage &image, int quality)
{
    tjhandle handle = compressor();
    if (!handle || image.isNull())
        return {};
    // Brings every input format to the four-byte layout that TJPF_BGRX describes; the fourth byte
    // is ignored by the encoder.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // Starting from null lets libjpeg-turbo allocate the output itself, which must then go back
    // through tjFree(), after a failure as well.
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    if (tjCompress2(handle, rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()), rgb.height(), TJPF_BGRX, &buffer,
                    &size, TJSAMP_420, std::clamp(quality, 1, 100), TJFLAG_FASTDCT)
        != 0) {
        tjFree(buffer);
        return {};
    }
    // Copies the bytes, so the library's buffer can be freed right after.
    QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    tjFree(buffer);
    return bytes;
}

} // namespace ImageDecoders
