#pragma once

#include <QByteArray>

#include <compare>

// The program that draws a 360-degree recording: one triangle over the viewport whose
// fragment stage turns each pixel into a viewing ray, turns the ray by the camera matrix
// into the recording's frame, and reads the ray's colour from the lens pictures, the cube
// map or the panorama. Its parameters are the rows of PanoParameters, as `uniform vec4 P[]`;
// the pictures are the samplers "picture0" and "picture1" (the first bound twice when
// there is one picture). A picture may come in 8-bit 4:2:0 planes instead of RGBA, as the
// fragment shader is built for it: then picture<i> holds its luma, "cb<i>" and "cr<i>" its
// colour differences, and "toRgb[i]" turns (Y, Cb, Cr, 1) as read from them into RGB.
namespace PanoShader {

// What a fragment shader is built for: the layout, the pictures' ways and the lenses'
// models and pictures. A software renderer runs every branch of a shader for every pixel,
// taken or not: a shader holds only its own way's.
struct Way
{
    enum class Layout { lenses, cube, panorama };
    Layout layout = Layout::lenses;
    bool planar[2] = {false, false}; // picture 0's and picture 1's
    int lenses = 0;                  // 0 to 2, of a lens layout
    int models[2] = {0, 0};          // each lens's, as PanoParameters numbers them
    int pictures[2] = {0, 0};        // the picture each lens reads, 0 or 1
    friend auto operator<=>(const Way &, const Way &) = default;
};

// The sources for GLSL 3.30 core, or GLSL ES 3.00 when `es`.
QByteArray vertex(bool es);
QByteArray fragment(bool es, const Way &way);

} // namespace PanoShader
