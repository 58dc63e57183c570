#pragma once

#include "KorveloCore/Media360/PanoRig.h"

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// GoPro MAX recordings (".360"): two video tracks, each one half of an equi-angular cube
// map, and the camera's motion in the GPMF samples of its "gpmd" track. Nothing is
// reported: a file that is not such a recording gives no rig.
namespace GoPro360 {

// The rig of a recording: the two tracks, the cube map of its picture size, and the
// motion that levels it (gravity) or steadies it (gyroscope, for cameras in gyroAxes).
// None for a picture size no camera records. Blocks while the file is read: off the main
// thread.
std::optional<PanoRig> rig(const QString &path);

// Motion from the gyroscope and accelerometer, their axes turned into the rig's by `axes`;
// none with 100 or fewer gyroscope or 10 or fewer accelerometer samples, or without a
// duration. Blocks.
std::optional<PanoMotion> gyroMotion(const QString &path, const glm::mat3 &axes);
// The same from the track's samples and the recording's duration in seconds. Pure.
std::optional<PanoMotion> gyroMotion(const QList<QByteArray> &samples, double duration, const glm::mat3 &axes);

// The cameras whose gyroscope axes are known: camera name to the matrix that turns the
// sensor's axes into the rig's.
const QHash<QString, glm::mat3> &gyroAxes();

struct Location
{
    int track = 0;
    glm::vec2 point; // pixels of that track's picture at its natural size
};
// Where a rig-frame direction (any length) lies in the cube map of cells `face` and `side`
// pixels wide, with bands 2 × `overlap` wide hidden in the side cells.
Location locate(glm::vec3 direction, float face, float side, float overlap);

} // namespace GoPro360
