#pragma once

#include "KorveloCore/Media360/PanoRig.h"

#include <QPointF>
#include <QSizeF>

#include <glm/mat3x3.hpp>

// Where the 360-degree viewer looks and how wide, and how the pointer changes it. The
// geometry is the viewer's own, y up: points have their origin at the bottom left of the
// view and a drag's y grows upwards; the widget converts its events once.
struct PanoLook
{
    static constexpr float startFov = 75;
    static constexpr float narrowest = 30;
    static constexpr float widest = 140;
    static constexpr float steepest = 89;

    float yaw = 0;   // degrees about the vertical, positive to the right
    float pitch = 0; // degrees up, within ±steepest
    float fov = startFov; // vertical field of view in degrees, within narrowest…widest

    void reset() { *this = PanoLook(); }
    // The view follows the pointer: the scene moves with it by the field of view over the
    // view's height per point.
    void drag(QPointF delta, qreal viewHeight);
    // The clicked point comes to the centre and the view narrows by 1.5.
    void centreOn(QPointF point, QSizeF view);
    // The view widens by 1.5.
    void widen();
    // A wheel or a touchpad: `steps` are wheel notches, or pixels when `precise`.
    void scroll(qreal steps, bool precise);
    // A pinch by `magnification` (0 for none, positive to zoom in).
    void pinch(qreal magnification);

    // The camera matrix: a viewing ray (x right, y down, z ahead) into the rig's frame.
    // With `steady` and a motion sample at `seconds` of playback, the camera's orientation
    // is taken out and only its heading followed; else the rig's fixed turn applies.
    glm::mat3 camera(const PanoRig &rig, bool steady, double seconds) const;
};
