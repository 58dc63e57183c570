/*
 * Turns pointer input into a viewing direction and field of view, and those into the camera
 * matrix. The input methods change yaw, pitch and fov in place, holding pitch and fov within their
 * limits while yaw runs on unwrapped; camera only reads them. Angles are kept in degrees and
 * converted around the trigonometry.
 */
#include "Korvelo/Loupe/PanoLook.h"

#include "KorveloCore/Media360/Quaternion.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr float zoomStep = 1.5f;
// Field-of-view growth per wheel notch, and per pixel of a touchpad.
constexpr float perNotch = 0.04f;
constexpr float perPixel = 0.004f;

float degrees(float radians)
{
    return radians * 180 / Quaternion::pi;
}

float tanHalf(float fov)
{
    return std::tan(fov * 0.5f * Quaternion::pi / 180);
}

} // namespace

void PanoLook::drag(QPointF delta, qreal viewHeight)
{
    // Degrees per point: at fov 75 in a view 750 high, dragging 100 points right turns yaw by -10.
    // The floor of 1 avoids dividing by zero.
    const float k = fov / float(std::max(viewHeight, 1.0));
    yaw -= k * float(delta.x());
    pitch = std::clamp(pitch - k * float(delta.y()), -steepest, steepest);
}

void PanoLook::centreOn(QPointF point, QSizeF view)
{
    const float width = float(std::max(view.width(), 1.0));
    const float height = float(std::max(view.height(), 1.0));
    const float nx = float(point.x()) / width * 2 - 1;
    const float ny = float(point.y()) / height * 2 - 1;
    const float t = tanHalf(fov);
    // Uses the field of view before it narrows below. At fov 90 in a square view, a click on the
    // right edge has t = 1 and nx = 1, and turns 45 degrees.
    yaw += degrees(std::atan(t * (width / height) * nx));
    pitch = std::clamp(pitch + degrees(std::atan(t * ny)), -steepest, steepest);
    fov = std::max(fov / zoomStep, narrowest);
}

void PanoLook::widen()
{
    fov = std::min(fov * zoomStep, widest);
}

void PanoLook::scroll(qreal steps, bool precise)
{
    // The exponential makes equal steps up and down cancel out, unless a limit cut one short.
    // Positive steps widen the view.
    fov = std::clamp(fov * std::exp((precise ? perPixel : perNotch) * float(steps)), narrowest, widest);
}

void PanoLook::pinch(qreal magnification)
{
    // A pinch past a full collapse (-1) would turn the view inside out: it stays widest.
    const float scale = float(magnification) + 1;
    // Dividing makes spreading the fingers narrow the view: 0.25 takes 75 to 60.
    fov = scale > 0 ? std::clamp(fov / scale, narrowest, widest) : widest;
}

glm::mat3 PanoLook::camera(const PanoRig &rig, bool steady, double seconds) const
{
    // The right-hand factor applies first: pitch, then yaw.
    const glm::mat3 look = PanoRig::rot(1, yaw) * PanoRig::rot(0, pitch);
    if (steady && rig.motion) {
        if (const std::optional<PanoMotion::Pose> pose = rig.motion->at(rig.cameraTime(seconds)))
            return glm::mat3_cast(glm::inverse(pose->orientation)) * PanoRig::rot(1, degrees(pose->heading)) * look;
    }
    // Also reached when steadying is asked for but there is no motion or no pose at that time.
    return rig.fixedTurn * look;
}
