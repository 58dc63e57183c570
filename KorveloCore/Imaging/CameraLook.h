#pragma once

#include "KorveloCore/Imaging/EditMatch.h"

#include <QImage>

#include <vector>

// The camera's own look of an unedited RAW, learnt from its embedded preview as a colour
// cube and laid over the plain rendering at full size. Pure; any thread.
namespace CameraLook {

// The cube's edge: 17 × 17 × 17 cells.
inline constexpr int size = 17;

// Four floats a cell (red, green, blue, alpha 1), red varying fastest: the colour the
// target shows where the plain picture shows the cell's colour. Both bitmaps have one size.
std::vector<float> fit(const EditMatch::Bitmap &plain, const EditMatch::Bitmap &target);

// The picture with each pixel looked up in the cube, trilinear, in the picture's own space.
QImage applied(const QImage &image, const std::vector<float> &cube);

} // namespace CameraLook
