#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QTemporaryDir>

// A two-second dual-fisheye Insta360 recording with both lenses in tracks of one file, the
// front lens red and the back one blue, and the hue a drawn view shows at a point of it.
namespace DualFisheyeRecording {

// Writes "<name>.insv" into `dir` as the camera named `camera` would, with a motion record
// of the camera at rest when `withMotion`. Returns the path.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &camera, bool withMotion);

enum class Hue { black, red, blue, mixed };

// The hue at a fraction of the picture's width and height.
Hue hueAt(const QImage &image, QPointF fraction);

} // namespace DualFisheyeRecording
