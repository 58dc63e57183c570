/*
 * Makes a photo smaller in pixels until its file fits a size limit. The source is decoded once,
 * and a first size is guessed from how small the photo gets by recompression alone. Each pass
 * resizes from that full picture and encodes at falling qualities, putting the source's own
 * metadata and trailer back before measuring. The first file that fits is placed as a copy or
 * written over the photo; if none does, the temporary is removed and the photo stays as it was.
 */
#include "KorveloCore/SpaceSaver/SpaceSaver.h"

#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/FileFormats/TiffStructure.h"
#include "KorveloCore/Imaging/ImageSource.h"
#include "KorveloCore/Metadata/Embedded/PhotoRewrite.h"
#include "KorveloCore/SpaceSaver/JpegTrailer.h"
#include "KorveloCore/Support/PixelBudget.h"
#include "KorveloCore/Support/PixelResize.h"
#include "Platform/Files/DurableFolders.h"
#include "spacesaver/spacesaver.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace SpaceSaver {

namespace {

constexpr quint16 exifPointer = 0x8769, pixelWidth = 0xA002, pixelHeight = 0xA003;

// The Exif segment's stated pixel size set to the new picture's, in place.
void restatePixels(QByteArray &payload, QSize pixels)
{
    // XMP travels in the same kind of segment (APP1) and is left alone here. The TIFF structure
    // starts right after these six bytes, hence the 6 below.
    if (!payload.startsWith(QByteArrayView("Exif\0\0", 6)))
        return;
    const std::optional<TiffStructure> tiff = TiffStructure::at(payload, 6, payload.size());
    if (!tiff)
        return;
    const std::optional<TiffStructure::Ifd> first = tiff->ifd(tiff->firstIfdOffset());
    const TiffStructure::Entry *pointer = first ? first->find(exifPointer) : nullptr;
    const auto offset = pointer ? tiff->numbers(*pointer) : std::nullopt;
    const std::optional<TiffStructure::Ifd> exif = offset && !offset->isEmpty() ? tiff->ifd(qint64(offset->first())) : std::nullopt;
    if (!exif)
        return;
    for (const auto &[tag, value] : {std::pair{pixelWidth, pixels.width()}, std::pair{pixelHeight, pixels.height()}}) {
        const TiffStructure::Entry *entry = exif->find(tag);
        if (!entry || entry->count != 1)
            continue;
        // The new bytes are as long as the old value, so no offset in the segment moves. A type
        // other than Short or Long yields no bytes and the replacement changes nothing.
        const QByteArray bytes = entry->type == TiffStructure::Short ? tiff->encode16(quint16(value))
                                 : entry->type == TiffStructure::Long ? tiff->encode32(quint32(value))
                                                                      : QByteArray();
        // The structure counts from its TIFF header.
        payload.replace(tiff->base() + entry->valueFieldPosition(), bytes.size(), bytes);
    }
}

// The new picture's bytes with the source's own segments (Exif, XMP, ICC, comments...) in
// place of the encoder's.
QByteArray withSourceSegments(QByteArrayView encoded, QByteArrayView source, QSize pixels)
{
    const JpegSegments::Walk theirs = JpegSegments::walk(source), ours = JpegSegments::walk(encoded);
    // The file is put together as the start marker, the source's segments, then the encoder's
    // tables and picture data.
    QByteArray file("\xFF\xD8", 2);
    for (const JpegSegments::Segment &segment : theirs.segments) {
        // Application segments and comments only. The source's other segments, such as its
        // quantisation tables and frame header, describe the old picture and would contradict the
        // new one.
        const bool carried = (segment.marker >= 0xE0 && segment.marker <= 0xEF) || segment.marker == 0xFE;
        if (!carried)
            continue;
        QByteArray payload = source.sliced(segment.payloadOffset(), segment.payloadSize()).toByteArray();
        if (segment.marker == 0xE1)
            restatePixels(payload, pixels);
        file += JpegSegments::segment(segment.marker, payload);
    }
    // Skips the encoder's leading application segments. If one of 18 bytes follows the two-byte
    // start marker, the picture is taken from byte 20; with none, from byte 2.
    qint64 picture = 2;
    for (const JpegSegments::Segment &segment : ours.segments) {
        if (segment.marker >= 0xE0 && segment.marker <= 0xEF)
            picture = segment.end();
        else
            break;
    }
    return file + encoded.sliced(picture).toByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // QFile buffers its writes, so a full disk may not show until the flush. Truncating matters
    // because the same temporary is rewritten for every quality tried.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

// The size of the photo requantised as far as it goes unseen; its own size when it can't be.
qint64 invisibleSize(const QString &source, qint64 before)
{
    char message[200];
    const QByteArray path = QFile::encodeName(source);
    ss_handle *handle = ss_open(path.constData(), PixelBudget::mostPixels, message, sizeof message);
    if (!handle)
        return before;
    // No batch allowance is passed, so this search neither uses nor changes what a batch has
    // learned.
    const std::optional<double> scale = autoScale(handle, target);
    ss_close(handle);
    const int64_t size = scale ? ss_size(path.constData(), *scale) : -1;
    return size > 0 ? size : before;
}

Result failedShrink(const QString &source, qint64 before, const QString &why)
{
    return Result{source, std::nullopt, before, before, Failed{why}};
}

} // namespace

// Expects a photo over maxBytes, with `before` as its present size. All failures come back as a
// result that names the source and the reason.
Result shrink(const QString &source, const QString &output, qint64 maxBytes, qint64 before)
{
    const std::optional<std::pair<int, int>> size = dimensions(source);
    QFile file(source);
    if (!size || !file.open(QIODevice::ReadOnly))
        return failedShrink(source, before, QStringLiteral("can't read the photo"));
    // The undecoded bytes are kept for the whole run: every encoding takes its metadata segments
    // from them.
    const QByteArray original = file.readAll();
    file.close();
    const QImage full = ImageSource::decodeJPEG(original, 0);
    if (full.isNull())
        return failedShrink(source, before, QStringLiteral("can't resize the photo"));

    const bool inPlace = QFileInfo(source).absoluteFilePath() == QFileInfo(output).absoluteFilePath();
    const QString folder = QFileInfo(output).absolutePath();
    DurableFolders::make(folder);
    const QString temporary = temporaryIn(folder);
    // File size goes roughly with the area, so the side goes with the square root. For a limit of
    // 1,000,000 and an unseen size of 4,000,000 that is 0.5, and 0.485 with the margin: a long
    // side of 6000 becomes 2910. The cap at 1 prevents enlarging.
    double factor = std::min(std::sqrt(double(maxBytes) / double(invisibleSize(source, before))) * 0.97, 1.0);
    const QImage rgb = full.convertToFormat(QImage::Format_RGB888);
    // Each further pass takes 15% off the sides, so 0.485 is followed by about 0.412. The resize
    // starts from the full picture each time, so the softening doesn't build up.
    for (int pass = 0; pass < 4; ++pass, factor *= 0.85) {
        const double longSide = std::trunc(factor * std::max(size->first, size->second));
        const double scale = longSide / std::max(rgb.width(), rgb.height());
        // A very narrow picture could round down to no pixels on its short side, so each side
        // keeps at least one.
        const QSize pixels(std::max(1, int(rgb.width() * scale)), std::max(1, int(rgb.height() * scale)));
        QImage smaller(pixels, QImage::Format_RGB888);
        if (!PixelResize::into(rgb, smaller, PixelResize::Kernel::area)) {
            QFile::remove(temporary);
            return failedShrink(source, before, QStringLiteral("can't resize the photo"));
        }
        // Tries 92, 86, 80, 74 and 68, so quality gives way before more pixels do. The highest
        // quality that fits at this size wins.
        for (int quality = 92; quality >= 68; quality -= 6) {
            const QByteArray encoded = withSourceSegments(ImageSource::encodeJPEG(smaller, quality), original, pixels);
            if (!writeFile(temporary, encoded)) {
                QFile::remove(temporary);
                return failedShrink(source, before, QStringLiteral("can't write"));
            }
            if (!JpegTrailer::carry(source, temporary).isEmpty()) {
                QFile::remove(temporary);
                return failedShrink(source, before, QStringLiteral("can't write"));
            }
            // Measured on the finished file, since the carried metadata and trailer don't shrink
            // with the picture.
            if (fileSize(temporary) > maxBytes)
                continue;
            try {
                // For a copy, place renames the temporary to its final name. In place, the bytes
                // are read back from it into a rewrite of the source, and the temporary is removed
                // before the commit.
                const QString placed = inPlace ? source : place(temporary, source, output);
                if (inPlace) {
                    PhotoRewrite rewrite(source, QStringLiteral(".spacesaver-"));
                    rewrite.write(PhotoRewrite::readAll(temporary));
                    QFile::remove(temporary);
                    rewrite.finish();
                    rewrite.commit();
                }
                // The copy may have received another name than `output`, so both the path and the
                // size come from the file actually placed.
                return Result{source, placed, before, fileSize(placed), Shrunk{pixels.width(), pixels.height()}};
            } catch (const std::exception &error) {
                QFile::remove(temporary);
                return failedShrink(source, before, QString::fromUtf8(error.what()));
            }
        }
    }
    QFile::remove(temporary);
    return failedShrink(source, before, QStringLiteral("couldn't get it under the size"));
}

} // namespace SpaceSaver
