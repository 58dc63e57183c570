#include "KorveloCore/Media360/Video.h"

#include "KorveloCore/Media360/MediaFile.h"
#include "KorveloCore/Media360/PanoRig.h"
#include "KorveloCore/Media360/Theta360.h"
#include "KorveloCore/Support/FileName.h"
#include "KorveloCore/Support/PixelResize.h"

namespace Video {

namespace {

// The 360-degree view's width when the caller names no size.
constexpr int panoramaWidth = 1536;
// Clips longer than this show the frame at one second: the first is often black or blurred
// by the start of the recording.
constexpr double posterAfter = 2.0;
constexpr double posterTime = 1.0;

// Area averaging: every source pixel counts, so fine detail doesn't alias into the small
// picture.
QImage shrunk(const QImage &picture, int maxPixel)
{
    const QSize size = picture.size().scaled(maxPixel, maxPixel, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (size.width() >= picture.width() && size.height() >= picture.height())
        return picture;
    QImage out(size, picture.format());
    if (!PixelResize::into(picture, out, PixelResize::Kernel::area))
        return {};
    return out;
}

QImage flatFrame(const QString &path, std::optional<int> maxPixel)
{
    const std::unique_ptr<MediaFile> file = MediaFile::open(path);
    if (!file || file->videoTracks().isEmpty() || !(file->duration() > 0))
        return {};
    const double time = file->duration() > posterAfter ? posterTime : 0;
    // Taken at twice the size asked for, so the last shrink still averages every pixel, and
    // a 4K frame is never turned into full-sized RGBA only to be thrown away.
    const QSize taken = maxPixel ? QSize(2 * std::max(*maxPixel, 1), 2 * std::max(*maxPixel, 1)) : QSize();
    const QImage picture = file->frame(0, time, MediaFile::Seek::nearestKeyFrame, taken);
    if (picture.isNull())
        return {};
    const QImage upright = picture.transformed(file->videoTracks().first().upright(), Qt::FastTransformation);
    return maxPixel ? shrunk(upright, std::max(*maxPixel, 1)) : upright;
}

} // namespace

QImage posterFrame(const QString &path, std::optional<int> maxPixel)
{
    if (PanoRig::is360File(path))
        return PanoRig::thumbnail({path}, maxPixel.value_or(panoramaWidth));
    const QString extension = FileName::lowerExtension(path);
    if ((extension == QLatin1String("mp4") || extension == QLatin1String("mov")) && Theta360::hasMakersNote(path)) {
        if (QImage view = PanoRig::thumbnail({path}, maxPixel.value_or(panoramaWidth)); !view.isNull())
            return view;
    }
    return flatFrame(path, maxPixel);
}

} // namespace Video
