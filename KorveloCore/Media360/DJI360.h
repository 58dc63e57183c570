#pragma once

#include "KorveloCore/Media360/PanoRig.h"

#include <glm/mat3x3.hpp>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// DJI 360 recordings (".osv"): one video track a fisheye lens, and protocol-buffer
// messages in the samples of a "djmd" track that name the camera, calibrate both lenses
// and give the attitude. Nothing is reported: a file that is not such a recording, or
// whose messages lack a field, gives no rig.
namespace DJI360 {

// The rig of a recording: its two lens tracks calibrated from the first message. Blocks
// while the file is read: off the main thread.
std::optional<PanoRig> rig(const QString &path);
// The same from the recording's first "djmd" message; the rig's sources are the video
// tracks of `path`, which is read only for a camera whose attitude is understood.
std::optional<PanoRig> rigOf(const QByteArray &firstMessage, const QString &path);

// Motion from the attitude quaternions of every message, their axes turned into the rig's
// by `axes`; none with 10 or fewer messages, 100 or fewer quaternions or without a
// duration. Blocks.
std::optional<PanoMotion> attitudeMotion(const QString &path, const glm::mat3 &axes);
// The same from the messages and the recording's duration in seconds. Pure.
std::optional<PanoMotion> attitudeMotion(const QList<QByteArray> &messages, double duration, const glm::mat3 &axes);

// The cameras whose attitude axes are known: camera name to the matrix that turns the
// attitude's axes into the rig's. None are yet.
const QHash<QString, glm::mat3> &attitudeAxes();

} // namespace DJI360
