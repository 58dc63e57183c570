#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

class ImageSource;

// The picture of a photo file at a wanted size, as fast as the file allows: from the
// preview the camera embedded when it is large enough, from the full image only when it is
// not, from Canon's own preview for small CR3 thumbnails. No state: any thread may call,
// and callers do from their own queues. Sizes are the long side in pixels; an absent size
// means no limit. Every function gives a null image when no picture can be made.
namespace Preview {

// The picture upright in the file's own orientation.
QImage load(const QString &path, std::optional<int> maxPixel);

// The step both forms share: the best thumbnail of an open source's first image.
QImage load(const QString &path, ImageSource &source, std::optional<int> maxPixel);

// The picture turned into `display` (an EXIF number), or the file's own orientation when
// absent. `thumbnail` asks for a contact sheet's cell, which is drawn fitted and may be
// served by quicker ways: the CR3 preview for sizes up to its 1620 pixels, a camera JPEG's
// embedded preview found in its first segments and decoded near the size (within a tenth
// either way), a HEIF thumbnail item of at least half the size, a video clip's cover or its
// camera's thumbnail sidecar of at least half the size (ClipThumbnail).
QImage load(const QString &path, std::optional<int> maxPixel, std::optional<int> display, bool thumbnail);

// The file's own image, never a preview embedded in it (an editor may have left that
// stale), its long side at most `maxPixel` (0: full size), turned into `display` (the
// file's own orientation when absent). For
// outputs made from the photo itself (an export, a slide show) when they are smaller
// than it: a JPEG decodes straight at a reduced scale.
QImage ownImage(const QString &path, int maxPixel, std::optional<int> display);

// A part of a JPEG's own image, decoded alone (JpegRegion) and turned as `load` turns the
// whole: `fraction` is the part wanted, in fractions of the upright picture, y down from
// its top; `covered` the part the picture holds, grown to whole pixels and clipped to the
// picture. At full size, or reduced by the DCT's scaling as far as still leaves the part
// `onScreen` pixels (when given). So the part in view can be shown sharp before the whole
// picture is decoded.
struct Region
{
    QImage picture;
    QRectF covered;
};
// Absent for a file that is no JPEG by its content and extension, a RAW file's, a CMYK
// one, or when nothing of `fraction` lies in the picture.
std::optional<Region> region(const QString &path, const QRectF &fraction, std::optional<int> display,
                             QSize onScreen = {});

} // namespace Preview
