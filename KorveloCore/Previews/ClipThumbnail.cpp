#include "KorveloCore/Previews/ClipThumbnail.h"

#include "KorveloCore/Imaging/ImageDecoders.h"
#include "KorveloCore/Media360/MediaFile.h"
#include "KorveloCore/Media360/PanoRig.h"
#include "KorveloCore/Support/FileName.h"

#include <QDirIterator>
#include <QFile>
#include <QSet>

#include <algorithm>

namespace ClipThumbnail {

namespace {

bool largeEnough(const QImage &picture, int maxPixel)
{
    return !picture.isNull() && 2 * std::max(picture.width(), picture.height()) >= maxPixel;
}

// The MPEG-4 and QuickTime family: their headers hold a cover, and FFmpeg opens them
// without decoding anything. It learns other containers' streams by decoding their first
// packets, which costs as much as the frame itself, for a cover they never hold.
bool mayHoldCover(const QString &path)
{
    static const QSet<QString> extensions{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v")};
    return extensions.contains(FileName::lowerExtension(path));
}

// JPEG, what cameras and most writers store, decodes straight at a reduced scale; any
// other picture (a PNG) through Qt's readers.
QImage coverOf(const QString &path, int maxPixel)
{
    if (!mayHoldCover(path))
        return {};
    const std::unique_ptr<MediaFile> file = MediaFile::open(path);
    const QByteArray bytes = file ? file->cover() : QByteArray();
    if (bytes.isEmpty())
        return {};
    const QImage jpeg = ImageDecoders::jpeg(bytes, maxPixel, ImageDecoders::Fit::Near);
    return jpeg.isNull() ? ImageDecoders::scaledToFit(QImage::fromData(bytes), maxPixel) : jpeg;
}

QImage sidecarOf(const QString &path, int maxPixel)
{
    const std::optional<QString> found = sidecar(path);
    if (!found)
        return {};
    QFile file(*found);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Mapped: a large file that only bears the name is turned away by its first bytes.
    const uchar *mapped = file.map(0, file.size());
    return mapped ? ImageDecoders::jpeg(QByteArrayView(mapped, file.size()), maxPixel, ImageDecoders::Fit::Near) : QImage();
}

} // namespace

QImage picture(const QString &path, int maxPixel)
{
    if (PanoRig::is360File(path))
        return {};
    if (QImage cover = coverOf(path, maxPixel); largeEnough(cover, maxPixel))
        return cover;
    if (QImage camera = sidecarOf(path, maxPixel); largeEnough(camera, maxPixel))
        return camera;
    return {};
}

std::optional<QString> sidecar(const QString &path)
{
    const QString stem = FileName::stem(path);
    // Name filters match in any letter case unless told otherwise.
    QDirIterator entries(FileName::folder(path), {QStringLiteral("*.thm")}, QDir::Files);
    while (entries.hasNext()) {
        const QString candidate = entries.next();
        if (FileName::stem(candidate).compare(stem, Qt::CaseInsensitive) == 0)
            return candidate;
    }
    return std::nullopt;
}

} // namespace ClipThumbnail
