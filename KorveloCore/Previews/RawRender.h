#pragma once

#include <QColorSpace>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

// RAW files shown as their editor or their camera showed them, at full resolution. A DNG
// edited in Lightroom carries its develop settings (crs: properties) and a small preview
// rendered with them: the sensor data is rendered here and the preview's look carried over
// onto it (EditMatch). An unedited RAW gets its camera's look, learnt from its embedded
// preview (CameraLook). Renderings are LibRaw's, in the working space (Display P3 when none
// is given).
//
// No state; any thread. Every failure gives a null image (or false, or none): the caller
// keeps the preview, and no partial picture is ever handed out.
namespace RawRender {

// Only DNGs are asked: other RAWs keep their edits in sidecars.
bool hasDevelopEdits(const QString &file);
bool editsMoveGeometry(const QString &file);
// The crop's width and height as fractions of the unturned sensor picture.
std::optional<QSizeF> editCrop(const QString &file);
// The picture's size at 100 %, cropped as edited.
std::optional<QSize> editedSize(const QString &file);
std::optional<int> sensorLongEdge(const QString &file);
// Whether a rendering would show clearly more than the preview in hand.
bool worthRendering(const QString &file, const QImage &preview);

// `display`: the EXIF orientation to show (none: the file's own). `look`: a colour cube of
// CameraLook's layout.
QImage render(const QString &file, std::optional<int> display, const QColorSpace &space,
              std::optional<int> maxPixel = std::nullopt, const std::vector<float> *look = nullptr);
// Only the part the preview shows, at full resolution. Each stage's time is printed when
// the environment holds "KV_EDITMATCH_TIMES".
QImage renderMatched(const QString &file, const QImage &preview, std::optional<int> display, const QColorSpace &space);
QImage renderCameraLook(const QString &file, const QImage &preview, std::optional<int> display, const QColorSpace &space);

} // namespace RawRender
