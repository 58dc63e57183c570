#pragma once

#include "KorveloCore/Media360/PanoRig.h"

#include <glm/mat3x3.hpp>
#include <glm/vec4.hpp>

#include <array>

// The parameter block of the 360-degree viewer's shader (PanoShader): rows of four floats,
// filled anew for every frame. Rows 0-2: the camera matrix's columns; row 3: tan of half
// the vertical field of view times the aspect, that tangent, the layout (0 lenses, 1 cube
// map, 2 panorama) and the lens count; row 4: the lenses' cross-fade from 87 to 93 degrees,
// or the cube map's face and side cell; row 5: the cube map's overlap, then the offset of a
// second picture packed beside the first in one texture and whether there is one; then six
// rows a lens: model, fx, fy, cx / cy, c0..c2 / c3..c5, source / its rotation's columns.
namespace PanoParameters {

// Two lenses at most: the viewer has two pictures.
constexpr int lensesAtMost = 2;
constexpr int rowsAtMost = 6 + 6 * lensesAtMost;

struct Block
{
    std::array<glm::vec4, rowsAtMost> rows{};
    int count = 6; // rows in use
};

// `camera` turns a viewing ray (x right, y down, z ahead) into the recording's frame;
// `fovDegrees` is the vertical field of view; `aspect` the drawable's width over height.
Block make(const PanoRig::Layout &layout, const glm::mat3 &camera, float fovDegrees, float aspect, float packedOffset = 0);

} // namespace PanoParameters
