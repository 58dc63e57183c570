#include "KorveloCore/Previews/CameraJpeg.h"

#include "KorveloCore/FileFormats/JpegPreviews.h"
#include "KorveloCore/FileFormats/MultiPicture.h"
#include "KorveloCore/Imaging/FileKinds.h"
#include "KorveloCore/Imaging/ImageDecoders.h"
#include "KorveloCore/Imaging/Orientation.h"
#include "KorveloCore/Imaging/PhotoSignature.h"
#include "KorveloCore/Imaging/PreviewChoice.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <fcntl.h>

namespace CameraJpeg {

namespace {

// A camera's segments before the first scan (Exif with its maker notes and thumbnail, the
// MPF index, tables) take some tens of kilobytes; edited files may carry megabytes of
// XMP and profiles, whose previews the general path finds.
constexpr qint64 firstRead = 128 * 1024;
constexpr qint64 mostHead = 4 * 1024 * 1024;
// Larger than any camera's preview: a bigger size read from the index is damage.
constexpr qint64 mostPreview = 64 * 1024 * 1024;

int longSide(QSize size)
{
    return std::max(size.width(), size.height());
}

bool isJpeg(const QString &path, QByteArrayView head)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    return PhotoSignature::detected(head.first(std::min<qsizetype>(head.size(), 16))) == PhotoSignature::Kind::Jpeg
        && PhotoSignature::fits(extension, PhotoSignature::Kind::Jpeg);
}

// The file's first bytes, read on until they reach the main picture's first scan.
std::optional<JpegPreviews::Head> readHead(const QString &path, QFile &file, QByteArray &head)
{
    for (qint64 wanted = firstRead;; wanted *= 4) {
        head += file.read(wanted - head.size());
        if (!isJpeg(path, head))
            return std::nullopt;
        if (auto read = JpegPreviews::read(head))
            return read;
        if (head.size() < wanted || wanted >= mostHead)
            return std::nullopt;
    }
}

QByteArray previewBytes(QFile &file, const QByteArray &head, const JpegPreviews::Place &place)
{
    if (place.offset + place.size <= head.size())
        return head.sliced(place.offset, place.size);
    if (place.size > mostPreview || place.offset + place.size > file.size() || !file.seek(place.offset))
        return {};
    QByteArray bytes = file.read(place.size);
    return bytes.size() == place.size ? bytes : QByteArray();
}

} // namespace

std::optional<Contents> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    // The head, then a jump to the previews near the end: reading ahead of the head
    // would only keep the disk from the preview.
    ::posix_fadvise(file.handle(), 0, 0, POSIX_FADV_RANDOM);
    QByteArray head;
    const auto read = readHead(path, file, head);
    if (!read)
        return std::nullopt;
    Contents contents{read->pixels, read->orientation, {}};
    for (const JpegPreviews::Place &place : read->previews) {
        const QByteArray bytes = previewBytes(file, head, place);
        if (const auto pixels = MultiPicture::frameSize(bytes))
            contents.previews.append(Preview{*pixels, bytes});
    }
    return contents;
}

QImage thumbnail(const QString &path, int maxPixel, std::optional<int> display)
{
    if (maxPixel <= 0 || FileKinds::rawExtensions().contains(QFileInfo(path).suffix().toLower()))
        return {};
    const auto contents = read(path);
    if (!contents)
        return {};
    QList<Preview> shaped = contents->previews;
    shaped.removeIf([&](const Preview &p) { return PreviewChoice::showsAnotherFrame(p.pixels, contents->pixels); });
    QList<int> longSides;
    for (const Preview &preview : shaped)
        longSides.append(longSide(preview.pixels));
    const qsizetype chosen = PreviewChoice::best(longSides, maxPixel);
    const int wanted = std::min(maxPixel, longSide(contents->pixels));
    if (chosen < 0 || longSides[chosen] < wanted * 9 / 10)
        return {};
    const QImage picture = ImageDecoders::jpeg(shaped[chosen].jpeg, maxPixel, ImageDecoders::Fit::Near);
    if (picture.isNull())
        return {};
    return Orientation::fromExif(display.value_or(contents->orientation)).apply(picture);
}

} // namespace CameraJpeg
