#include "KorveloCore/FileFormats/JpegPreviews.h"

#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/FileFormats/MultiPicture.h"
#include "KorveloCore/FileFormats/TiffStructure.h"

namespace JpegPreviews {

namespace {

constexpr quint16 orientationTag = 0x0112;
constexpr quint16 thumbnailOffsetTag = 0x0201;
constexpr quint16 thumbnailLengthTag = 0x0202;

std::optional<quint64> firstNumber(const TiffStructure &tiff, const TiffStructure::Ifd &ifd, quint16 tag)
{
    const TiffStructure::Entry *entry = ifd.find(tag);
    const auto values = entry ? tiff.numbers(*entry) : std::nullopt;
    return values && !values->isEmpty() ? std::optional<quint64>(values->first()) : std::nullopt;
}

// The orientation and the IFD1 thumbnail of the first Exif segment, as the metadata
// library reads them: the thumbnail's bytes lie inside the segment.
void readExif(QByteArrayView head, const JpegSegments::Segment &segment, Head &read)
{
    const auto tiff = TiffStructure::at(head, segment.payloadOffset() + 6, segment.end());
    if (!tiff)
        return;
    const QList<TiffStructure::Ifd> ifds = tiff->chain(2);
    if (ifds.isEmpty())
        return;
    const auto orientation = firstNumber(*tiff, ifds[0], orientationTag);
    if (orientation && *orientation >= 1 && *orientation <= 8)
        read.orientation = int(*orientation);
    if (ifds.size() < 2)
        return;
    const auto offset = firstNumber(*tiff, ifds[1], thumbnailOffsetTag);
    const auto length = firstNumber(*tiff, ifds[1], thumbnailLengthTag);
    if (offset && length && *length > 0 && tiff->bytes(qint64(*offset), qint64(*length)))
        read.previews.append(Place{tiff->base() + qint64(*offset), qint64(*length)});
}

} // namespace

std::optional<Head> read(QByteArrayView head)
{
    const JpegSegments::Walk walked = JpegSegments::walk(head);
    if (walked.stop != JpegSegments::Stop::Scan)
        return std::nullopt;
    const auto pixels = MultiPicture::frameSize(head);
    if (!pixels)
        return std::nullopt;
    Head read{*pixels, 1, {}};
    for (const JpegSegments::Segment &segment : walked.segments) {
        if (segment.marker == JpegSegments::APP1 && JpegSegments::hasSignature(head, segment, QByteArrayView("Exif\0\0", 6))) {
            readExif(head, segment, read);
            break;
        }
    }
    for (const MultiPicture::Image &image : MultiPicture::largeThumbnailPlaces(head))
        read.previews.append(Place{image.offset, image.size});
    return read;
}

} // namespace JpegPreviews
