/*
 * Builds the GLSL source text of the viewer's two stages by joining strings; nothing is compiled
 * here. Both texts open with header(), and the fragment text then takes a block of #define lines
 * made from a Way before its fixed body. In the shaders, the vertex body hands uv to the fragment
 * main, which makes a ray of it, turns it by rows P[0] to P[2] and, by LAYOUT, sends it to cube(),
 * to the panorama lookup or to addLens() for each lens. Picture reads all end in colourAt(), where
 * PLANAR0 and PLANAR1 choose between RGBA and planes. No state is kept, so equal arguments give
 * equal text.
 */
#include "Korvelo/Loupe/QtOpenGL/PanoShader.h"

namespace {

// The text both stages begin with. GLSL accepts only white space and comments before #version, so
// nothing, the defines included, may be put ahead of it.
QByteArray header(bool es)
{
    // GLSL ES gives a fragment stage no default precision for floats, so without these statements
    // its `in vec2 uv` would not compile; the core profile needs none.
    return es ? QByteArrayLiteral("#version 300 es\nprecision highp float;\nprecision highp int;\n") : QByteArrayLiteral("#version 330 core\n");
}

// One triangle from the vertex number alone, no vertex array: (0, 0), (2, 0) and (0, 2) in
// the viewport's units cover it; uv runs from (0, 0) at the top left to (1, 1) at the
// bottom right.
const char vertexBody[] = R"(
out vec2 uv;
void main()
{
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(2.0 * p.x - 1.0, 2.0 * p.y - 1.0, 0.0, 1.0);
    uv = vec2(p.x, 1.0 - p.y);
}
)";

// The parameter rows are PanoParameters'; picture (0, 0) is the top left of a picture.
const char fragmentBody[] = R"(
in vec2 uv;
out vec4 colour;
uniform vec4 P[18];
uniform sampler2D picture0;
uniform sampler2D picture1;
// A picture in planes: picture0 or picture1 is its luma, these its colour differences.
uniform sampler2D cb0;
uniform sampler2D cr0;
uniform sampler2D cb1;
uniform sampler2D cr1;
// Per picture in planes: the matrix from its (Y, Cb, Cr, 1) to RGB.
uniform mat4 toRgb[2];

// The colour of a picture in planes at `at` (0 to 1 across it). The colour differences
// have half the luma's pixels, rounded up: an odd picture's last column and row have a
// colour pixel of their own.
vec3 fromPlanes(sampler2D luma, sampler2D cb, sampler2D cr, mat4 matrix, vec2 at)
{
    vec2 inColour = at * vec2(textureSize(luma, 0)) / (2.0 * vec2(textureSize(cb, 0)));
    return (matrix * vec4(texture(luma, at).r, texture(cb, inColour).r, texture(cr, inColour).r, 1.0)).rgb;
}

// Each picture's way is fixed when the program is built: a software renderer compiles
// every texture read the shader holds, taken or not, at every place it is called, and runs
// them all for every pixel, so every branch the layout does not take is left out of the
// program with the preprocessor or a constant `second`.
vec3 colourAt(bool second, vec2 at)
{
    if (second) {
#if PLANAR1
        return fromPlanes(picture1, cb1, cr1, toRgb[1], at);
#else
        return texture(picture1, at).rgb;
#endif
    }
#if PLANAR0
    return fromPlanes(picture0, cb0, cr0, toRgb[0], at);
#else
    return texture(picture0, at).rgb;
#endif
}

// At a point in pixels of the picture.
vec3 readPixel(bool second, vec2 point)
{
    return colourAt(second, point / vec2(second ? textureSize(picture1, 0) : textureSize(picture0, 0)));
}

// Where lens b, of the lens model `model`, sees the ray d, in pixels, and the ray's angle
// in degrees off its axis. The model is a constant of the program: the others' code goes.
vec2 lensPoint(int model, int b, vec3 d, out float theta)
{
    vec3 c = mat3(P[b + 3].xyz, P[b + 4].xyz, P[b + 5].xyz) * d;
    float fx = P[b].y;
    float fy = P[b].z;
    float cx = P[b].w;
    float cy = P[b + 1].x;
    if (model == 0) {
        float xi = P[b + 1].y;
        float k1 = P[b + 1].z;
        float k2 = P[b + 1].w;
        float k3 = P[b + 2].x;
        float p1 = P[b + 2].y;
        float p2 = P[b + 2].z;
        theta = acos(clamp(c.z, -1.0, 1.0)) * 57.29578;
        float z = c.z + xi;
        if (z < 0.0001) {
            theta = 999.0;
            return vec2(0.0);
        }
        float xu = c.x / z;
        float yu = c.y / z;
        float s = xu * xu + yu * yu;
        float radial = 1.0 + k1 * s + k2 * s * s + k3 * s * s * s;
        float xd = xu * radial + 2.0 * p1 * xu * yu + p2 * (s + 2.0 * xu * xu);
        float yd = yu * radial + p1 * (s + 2.0 * yu * yu) + 2.0 * p2 * xu * yu;
        return vec2(fx * xd + cx, fy * yd + cy);
    }
    float rho = length(c.xy);
    float phi = atan(rho, c.z);
    // The unit ray's angle off the axis, acos(c.z), without a second arc function.
    theta = phi * 57.29578;
    vec4 k = vec4(P[b + 1].yzw, P[b + 2].x);
    if (model == 1) {
        float p2 = phi * phi;
        float distorted = phi * (1.0 + k.x * p2 + k.y * p2 * p2 + k.z * p2 * p2 * p2 + k.w * p2 * p2 * p2 * p2);
        float q = rho > 1e-9 ? distorted / rho : 0.0;
        return vec2(fx * c.x * q + cx, fy * c.y * q + cy);
    }
    float radius = phi * (k.x + phi * (k.y + phi * (k.z + phi * k.w)));
    float q = rho > 1e-9 ? radius / rho : 0.0;
    return vec2(c.x * q + cx, c.y * q + cy);
}

// Lens b's colour for the ray d, added to `sum` with its weight, which is added to
// `weights`; `second` says whether the lens reads picture1.
void addLens(int model, int b, bool second, vec3 d, inout vec3 sum, inout float weights)
{
    float theta;
    vec2 point = lensPoint(model, b, d, theta);
    float w = clamp((P[4].y - theta) / (P[4].y - P[4].x), 0.0, 1.0);
    if (w <= 0.0)
        return;
    // A second source packed beside the first in one picture.
    if (P[b + 2].w > 0.5 && P[5].w > 0.5)
        point.x += P[5].z;
    sum += w * readPixel(second, point);
    weights += w;
}

// The equi-angular cube map: two strips of three cells, side, face and side pixels wide.
vec4 cube(vec3 d)
{
    float face = P[4].z;
    float side = P[4].w;
    float ov = P[5].x;
    float pre = face + 2.0 * ov;
    vec3 m = abs(d);
    vec3 n;
    vec3 u;
    vec3 v;
    int strip;
    int cell;
    if (m.x >= m.y && m.x >= m.z) {
        n = vec3(sign(d.x), 0.0, 0.0);
        u = d.x > 0.0 ? vec3(0.0, 0.0, -1.0) : vec3(0.0, 0.0, 1.0);
        v = vec3(0.0, 1.0, 0.0);
        strip = 0;
        cell = d.x > 0.0 ? 2 : 0;
    } else if (m.z >= m.y) {
        if (d.z > 0.0) {
            n = vec3(0.0, 0.0, 1.0);
            u = vec3(1.0, 0.0, 0.0);
            v = vec3(0.0, 1.0, 0.0);
            strip = 0;
        } else {
            n = vec3(0.0, 0.0, -1.0);
            u = vec3(0.0, -1.0, 0.0);
            v = vec3(1.0, 0.0, 0.0);
            strip = 1;
        }
        cell = 1;
    } else {
        n = vec3(0.0, sign(d.y), 0.0);
        u = d.y > 0.0 ? vec3(0.0, 0.0, -1.0) : vec3(0.0, 0.0, 1.0);
        v = vec3(1.0, 0.0, 0.0);
        strip = 1;
        cell = d.y > 0.0 ? 0 : 2;
    }
    float den = dot(d, n);
    float fu = clamp((atan(dot(d, u) / den) * 4.0 / 3.1415926 + 1.0) / 2.0, 0.0, 1.0);
    float fv = clamp((atan(dot(d, v) / den) * 4.0 / 3.1415926 + 1.0) / 2.0, 0.0, 1.0);
    if (strip == 1)
        fv = 1.0 - fv;
    float fx = fu * face;
    float fy = fv * face;
    float px;
    if (cell == 1) {
        px = side + fx;
    } else {
        float g = fx < face / 2.0 ? fx : fx + 2.0 * ov;
        px = g * side / pre + (cell == 0 ? 0.0 : side + face);
    }
    bool sideBySide = P[5].w > 0.5;
    if (strip == 1 && sideBySide)
        px += P[5].z;
    return vec4(readPixel(strip == 1 && !sideBySide, vec2(px, fy)), 1.0);
}

void main()
{
    vec2 n = 2.0 * uv - 1.0;
    vec3 r = normalize(vec3(n.x * P[3].x, n.y * P[3].y, 1.0));
    vec3 d = normalize(mat3(P[0].xyz, P[1].xyz, P[2].xyz) * r);
#if LAYOUT == 1
    colour = cube(d);
#elif LAYOUT == 2
    vec2 at = vec2(atan(d.x, d.z) / 6.2831852 + 0.5, asin(clamp(d.y, -1.0, 1.0)) / 3.1415926 + 0.5);
    colour = vec4(colourAt(false, at), 1.0);
#else
    vec3 sum = vec3(0.0);
    float weights = 0.0;
#if LENSES > 0
    addLens(MODEL0, 6, PICTURE0 == 1, d, sum, weights);
#endif
#if LENSES > 1
    addLens(MODEL1, 12, PICTURE1 == 1, d, sum, weights);
#endif
    colour = weights > 0.0 ? vec4(sum / weights, 1.0) : vec4(0.0, 0.0, 0.0, 1.0);
#endif
}
)";

} // namespace

namespace PanoShader {

// Depends on `es` alone, since every Way shares the vertex stage. It relies on a draw of three
// vertices counted from 0: gl_VertexID 0, 1 and 2 give p = (0, 0), (2, 0) and (0, 2), so the clip
// positions are (-1, -1), (3, -1) and (-1, 3), and the visible square from -1 to 1 lies inside
// that triangle. At the top left corner p is (0, 1), which makes uv (0, 0).
QByteArray vertex(bool es)
{
    return header(es) + vertexBody;
}

// Writes the way into the text as macros instead of uniforms, so a different Way is a different
// source and needs a program of its own. Values are not range-checked: more than two lenses draw
// as two, and a picture number other than 1 reads picture0.
QByteArray fragment(bool es, const Way &way)
{
    // Every macro the body names is defined on each call, even one the layout has no use for:
    // GLSL, unlike C, does not read an unknown name in #if as 0.
    QByteArray defines;
    const auto define = [&defines](const char *name, int value) {
        // The line break ends the directive; without it the next define would run into this one's
        // value. For "LENSES" and 2 this adds "#define LENSES 2".
        defines += QByteArrayLiteral("#define ") + name + ' ' + QByteArray::number(value) + '\n';
    };
    // The number is the enumerator's position: lenses 0, cube 1, panorama 2. The body tests for 1
    // and 2 and takes anything else as lenses, so reordering Way::Layout without changing the body
    // would draw the wrong layout with no build error.
    define("LAYOUT", int(way.layout));
    // The casts make 0 or 1, which is what the body's #if can test.
    define("PLANAR0", int(way.planar[0]));
    define("PLANAR1", int(way.planar[1]));
    // Lens 0 reads its parameters from row 6 and lens 1 from row 12, six rows each, which fills
    // P[18] exactly. Their colours are averaged by weight, falling from 1 at angle P[4].x to 0 at
    // P[4].y: with 85 and 95, a ray 90 degrees off the axis weighs 0.5. Dividing by the weights'
    // sum keeps full brightness where one lens alone sees the ray; where none does, or with 0
    // lenses, the pixel is black.
    define("LENSES", way.lenses);
    // In lensPoint(), 0 divides by c.z + xi and then distorts, and 1 scales a polynomial of the
    // angle by fx and fy. Any other number takes the last formula, whose polynomial gives the
    // radius in pixels directly, so fx and fy play no part in it.
    define("MODEL0", way.models[0]);
    define("MODEL1", way.models[1]);
    // Compared with 1 in the body to give addLens() a constant `second`. Two lenses may share a
    // picture; a lens whose own flag and P[5].w are both set then reads P[5].z pixels further
    // right. The cube layout ignores these and goes by P[5].w alone.
    define("PICTURE0", way.pictures[0]);
    define("PICTURE1", way.pictures[1]);
    // The defines must come after #version and before the body, whose functions already test them.
    return header(es) + defines + fragmentBody;
}

} // namespace PanoShader
