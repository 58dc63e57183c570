#pragma once

#include <QByteArray>

// The program that draws a 360-degree recording: one triangle over the viewport whose
// fragment stage turns each pixel into a viewing ray, turns the ray by the camera matrix
// into the recording's frame, and reads the ray's colour from the lens pictures, the cube
// map or the panorama. Its parameters are the rows of PanoParameters, as `uniform vec4 P[]`;
// the pictures are the samplers "picture0" and "picture1" (the first bound twice when
// there is one picture). A picture may come in 8-bit 4:2:0 planes instead of RGBA, as the
// fragment shader is built for it: then picture<i> holds its luma, "cb<i>" and "cr<i>" its
// colour differences, and "toRgb[i]" turns (Y, Cb, Cr, 1) as read from them into RGB.
namespace PanoShader {

// The sources for GLSL 3.30 core, or GLSL ES 3.00 when `es`.
QByteArray vertex(bool es);
// `planar0` and `planar1`: whether picture 0 and picture 1 come in planes.
QByteArray fragment(bool es, bool planar0, bool planar1);

} // namespace PanoShader
