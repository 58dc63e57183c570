#include "KorveloCore/Previews/CameraJpeg.h"

#include "KorveloCore/FileFormats/JpegPreviews.h"
#include "KorveloCore/FileFormats/MultiPicture.h"
#include "KorveloCore/Imaging/FileKinds.h"
#include "KorveloCore/Imaging/ImageDecoders.h"
#include "KorveloCore/Imaging/Orientation.h"
#include "KorveloCore/Imaging/PhotoSignature.h"
#include "KorveloCore/Imaging/PreviewChoice.h"
#include "KorveloCore/Support/ReadBuffer.h"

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
// What each thread keeps of its buffers between files: heads up to the reads an edited
// file's larger segments take, and previews up to twice a 1616-pixel one at quality 92
// (under 1 MB). A file beyond them is read into buffers of its own, freed after it.
constexpr qsizetype keptJpegHeadBytes = 1024 * 1024;
constexpr qsizetype keptPreviewBytes = 2 * 1024 * 1024;

// The kernel's default read-ahead window.
constexpr qint64 readAheadWindow = 128 * 1024;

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

// The file's first bytes, read on until they reach the main picture's first scan. A sheet
// reads hundreds of files a second: each thread reads them into the same buffers, whose
// pages stay mapped, instead of allocating and faulting in fresh ones for every file.
std::optional<JpegPreviews::Head> readHead(const QString &path, int fd, QByteArray &head)
{
    thread_local ReadBuffer heads(keptJpegHeadBytes);
    for (qint64 wanted = firstRead;; wanted *= 4) {
        head.clear(); // lets the buffer take the longer read
        head = heads.read(fd, 0, wanted);
        if (!isJpeg(path, head))
            return std::nullopt;
        if (auto read = JpegPreviews::read(head))
            return read;
        if (head.size() < wanted || wanted >= mostHead)
            return std::nullopt;
    }
}

QByteArray previewBytes(int fd, qint64 fileSize, const QByteArray &head, const JpegPreviews::Place &place)
{
    if (place.offset + place.size <= head.size())
        return head.sliced(place.offset, place.size);
    if (place.size > mostPreview || place.offset + place.size > fileSize)
        return {};
    thread_local ReadBuffer previews(keptPreviewBytes);
    QByteArray bytes = previews.read(fd, place.offset, qsizetype(place.size));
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
    const auto read = readHead(path, file.handle(), head);
    if (!read)
        return std::nullopt;
    Contents contents{read->pixels, read->orientation, {}};
    for (const JpegPreviews::Place &place : read->previews) {
        const QByteArray bytes = previewBytes(file.handle(), file.size(), head, place);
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

QImage fullPicture(const QString &path, std::optional<int> display)
{
    if (FileKinds::rawExtensions().contains(QFileInfo(path).suffix().toLower()))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    // Mapped, so the checks below read only the pages they look at: the head and the
    // previews' frame headers, each a short read of its own.
    const uchar *mapped = file.map(0, file.size());
    if (!mapped)
        return {};
    const QByteArrayView bytes(mapped, file.size());
    if (!isJpeg(path, bytes))
        return {};
    const std::optional<JpegPreviews::Head> head = JpegPreviews::read(bytes);
    if (!head)
        return {};
    for (const JpegPreviews::Place &place : head->previews) {
        if (place.offset < 0 || place.size <= 0 || place.offset + place.size > bytes.size())
            continue;
        const auto pixels = MultiPicture::frameSize(QByteArrayView(bytes).sliced(place.offset, place.size));
        if (pixels && !PreviewChoice::showsAnotherFrame(*pixels, head->pixels)
            && longSide(*pixels) >= longSide(head->pixels) * 9 / 10)
            return {};
    }
    // Then the whole file is asked of the disk at once: the decoder starts on the first
    // rows while the later ones are still arriving, where reading every byte first would
    // keep it waiting for the whole read. Had the previews' reads come after this one, they
    // would have waited for it to reach the end of the file. The kernel reads at most its
    // read-ahead window per call (128 KiB unless the disk's is set larger), hence the
    // calls window by window; none waits for the disk.
    for (qint64 at = 0; at < bytes.size(); at += readAheadWindow)
        ::posix_fadvise(file.handle(), at, readAheadWindow, POSIX_FADV_WILLNEED);
    const QImage picture = ImageDecoders::jpeg(bytes, 0);
    if (picture.isNull())
        return {};
    return Orientation::fromExif(display.value_or(head->orientation)).apply(picture);
}

} // namespace CameraJpeg
