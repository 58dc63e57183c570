#pragma once

#include <QImage>
#include <QString>

#include <optional>

// The contact sheet's quick way to a video clip's thumbnail: a picture the file or the
// camera already holds. It spares decoding a key frame, which for a camera's 4K H.264 or
// HEVC clip takes hundreds of milliseconds that no setting shortens: neither codec can
// decode at a reduced size. Blocks while it reads: off the main thread.
namespace ClipThumbnail {

// The picture for a sheet's cell of `maxPixel`, as stored (cameras and writers store these
// upright), decoded near that size (ImageDecoders::Fit::Near): the container's cover (an
// MPEG-4 or QuickTime file's), else the camera's thumbnail beside the clip (sidecar()),
// each only when its long side reaches half of `maxPixel`, as a HEIF file's thumbnail item
// does (the sheet enlarges it by less than two). A sidecar counts only as a JPEG that
// decodes. Null when neither serves, and for a 360-degree recording, whose sidecar shows
// the lenses' circles where the sheet shows a view: the caller then takes the poster frame.
QImage picture(const QString &path, int maxPixel);

// The camera's thumbnail sidecar of a clip: the file in its folder with its base name and
// the extension "thm", in any letter case (cameras write GOPR0042.THM beside
// GOPR0042.MP4, and copying tools may lower-case either name). Absent when there is none.
std::optional<QString> sidecar(const QString &path);

} // namespace ClipThumbnail
