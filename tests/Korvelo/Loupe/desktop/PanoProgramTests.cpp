#include "Korvelo/Loupe/QtOpenGL/PanoProgram.h"

#include "KorveloCore/Media360/GoPro360.h"
#include "KorveloCore/Media360/Quaternion.h"
#include "tests/Korvelo/Loupe/desktop/PanoProgramFixture.h"
#include "tests/support/OffscreenPanoProgram.h"

#include <QOpenGLFramebufferObject>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Pictures whose every pixel says where it is: red its column, green its row, blue which
// picture. Sampled between pixels they give the position sampled, so a drawn view reads back
// as the point of the picture each screen pixel looked at.
constexpr int markOf0 = 255;
constexpr int markOf1 = 128;

QImage ramp(QSize size, int mark)
{
    QImage image(size, QImage::Format_RGBA8888);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, QColor(x, y, mark));
    }
    return image;
}

struct Seen
{
    glm::vec2 point; // pixels of the picture
    int mark = 0;    // blue: 0 for black
};

// The shader drawn for real on an offscreen OpenGL 3.3 core context.
struct Gl : OffscreenPanoProgram
{

    QImage draw(const PanoParameters::Block &block, QSize view)
    {
        QOpenGLFramebufferObject target(view);
        target.bind();
        program->draw(block, view);
        target.release();
        return target.toImage().convertToFormat(QImage::Format_RGBA8888);
    }
};

Seen seenAt(const QImage &view, int x, int y)
{
    const QColor c = view.pixelColor(x, y);
    // A texel's value is its position; linear filtering puts the sampled point half a pixel
    // past it.
    return {glm::vec2(c.red() + 0.5f, c.green() + 0.5f), c.blue()};
}

// The viewing ray of a screen pixel, as the viewer defines it, in the recording's frame.
glm::vec3 rayAt(int x, int y, QSize view, const glm::mat3 &camera, float fov)
{
    const float tanHalf = std::tan(fov * 0.5f * Quaternion::pi / 180);
    const float aspect = float(view.width()) / float(view.height());
    const float nx = 2 * (float(x) + 0.5f) / float(view.width()) - 1;
    const float ny = 2 * (float(y) + 0.5f) / float(view.height()) - 1;
    return glm::normalize(camera * glm::normalize(glm::vec3(nx * tanHalf * aspect, ny * tanHalf, 1)));
}

PanoRig::Lens lensOf(PanoRig::LensModel model, float focal, const glm::mat3 &toLens, int source)
{
    PanoRig::Lens lens;
    lens.model = model;
    lens.fx = lens.fy = focal;
    lens.cx = lens.cy = 128;
    lens.toLens = toLens;
    lens.source = source;
    return lens;
}

bool inside(glm::vec2 point, QSize picture)
{
    return point.x >= 1 && point.y >= 1 && point.x <= float(picture.width()) - 1 && point.y <= float(picture.height()) - 1;
}

class PanoProgramTest : public PanoProgramFixture<Gl>
{
};

const QSize grid(15, 11);

// A ray on the edge between two cube faces, where rounding decides the face; the grid's
// symmetry puts some rays there. The exact diagonals are checked apart.
bool onAnEdge(glm::vec3 ray)
{
    const glm::vec3 m = glm::abs(ray);
    const float largest = std::max({m.x, m.y, m.z});
    const int near = (largest - m.x < 1e-4f) + (largest - m.y < 1e-4f) + (largest - m.z < 1e-4f);
    return near > 1;
}
const glm::mat3 turned = PanoRig::rot(1, 25) * PanoRig::rot(0, -15);

} // namespace

// Every screen pixel of a lens view reads the point that the core's projection gives for
// its ray, or black beyond 93 degrees off the lens's axis.
TEST_F(PanoProgramTest, LensesAgreeWithTheCoreProjection)
{
    const QSize picture(256, 256);
    gl.program->setPicture(0, ramp(picture, markOf0));
    struct Row
    {
        const char *name;
        PanoRig::Lens lens;
        glm::mat3 camera;
        float fov;
    };
    PanoRig::Mei mei{1.2f, glm::vec3(0.05f, -0.01f, 0.002f), glm::vec2(0.001f, -0.002f)};
    PanoRig::Fisheye fisheye;
    fisheye.k[0] = 0.02f;
    fisheye.k[1] = -0.004f;
    PanoRig::Polynomial polynomial;
    polynomial.p[0] = 70;
    polynomial.p[1] = 4;
    polynomial.p[2] = -1;
    const Row rows[] = {
        {"fisheye ahead", lensOf(fisheye, 70, glm::mat3(1.0f), 0), glm::mat3(1.0f), 75},
        {"fisheye, view turned and wide", lensOf(fisheye, 70, glm::mat3(1.0f), 0), turned, 140},
        {"Mei lens turned aside", lensOf(mei, 60, PanoRig::rot(1, -40), 0), turned, 120},
        {"polynomial lens", lensOf(polynomial, 0, PanoRig::rot(0, 20), 0), turned, 110},
        {"lens behind, seen at the edge", lensOf(fisheye, 70, PanoRig::backwards(), 0), PanoRig::rot(1, 120), 120},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QImage view = gl.draw(PanoParameters::make(PanoRig::Fisheyes{{row.lens}}, row.camera, row.fov, float(grid.width()) / float(grid.height())), grid);
        int compared = 0;
        for (int y = 0; y < grid.height(); ++y) {
            for (int x = 0; x < grid.width(); ++x) {
                const glm::vec3 ray = rayAt(x, y, grid, row.camera, row.fov);
                const std::optional<PanoRig::Projection> expected = PanoRig::project(row.lens, ray);
                const Seen seen = seenAt(view, x, y);
                if (!expected || expected->angle > 93.5f) {
                    EXPECT_EQ(seen.mark, 0) << x << "," << y;
                } else if (expected->angle < 92.5f && inside(expected->point, picture)) {
                    EXPECT_EQ(seen.mark, markOf0) << x << "," << y;
                    EXPECT_NEAR(seen.point.x, expected->point.x, 1.0) << x << "," << y;
                    EXPECT_NEAR(seen.point.y, expected->point.y, 1.0) << x << "," << y;
                    ++compared;
                }
            }
        }
        EXPECT_GT(compared, 20);
    }
}

// The cube map's cells, each strip from its own picture, as the core's GoPro reader
// places a ray; the panorama by longitude and latitude.
TEST_F(PanoProgramTest, CubeMapAndPanoramaAgreeWithTheCore)
{
    const PanoRig::Cubemap cells{96, 80, 4};
    const QSize strip(80 + 96 + 80, 96);
    gl.program->setPicture(0, ramp(strip, markOf0));
    gl.program->setPicture(1, ramp(strip, markOf1));
    for (const glm::mat3 &camera : {glm::mat3(1.0f), turned, PanoRig::rot(1, 180), PanoRig::rot(0, 80)}) {
        const QImage view = gl.draw(PanoParameters::make(cells, camera, 130, float(grid.width()) / float(grid.height())), grid);
        for (int y = 0; y < grid.height(); ++y) {
            for (int x = 0; x < grid.width(); ++x) {
                const glm::vec3 ray = rayAt(x, y, grid, camera, 130);
                if (onAnEdge(ray))
                    continue;
                const GoPro360::Location expected = GoPro360::locate(ray, 96, 80, 4);
                const Seen seen = seenAt(view, x, y);
                EXPECT_EQ(seen.mark, expected.track == 0 ? markOf0 : markOf1) << x << "," << y;
                if (inside(expected.point, strip)) {
                    EXPECT_NEAR(seen.point.x, expected.point.x, 1.0) << x << "," << y;
                    EXPECT_NEAR(seen.point.y, expected.point.y, 1.0) << x << "," << y;
                }
            }
        }
    }

    const QSize panorama(256, 128);
    gl.program->clearPictures();
    gl.program->setPicture(0, ramp(panorama, markOf0));
    const QImage view = gl.draw(PanoParameters::make(PanoRig::Equirect{}, turned, 100, float(grid.width()) / float(grid.height())), grid);
    for (int y = 0; y < grid.height(); ++y) {
        for (int x = 0; x < grid.width(); ++x) {
            const glm::vec3 ray = rayAt(x, y, grid, turned, 100);
            const glm::vec2 expected((std::atan2(ray.x, ray.z) / Quaternion::twoPi + 0.5f) * 256,
                                     (std::asin(ray.y) / Quaternion::pi + 0.5f) * 128);
            const Seen seen = seenAt(view, x, y);
            EXPECT_NEAR(seen.point.x, expected.x, 1.0) << x << "," << y;
            EXPECT_NEAR(seen.point.y, expected.y, 1.0) << x << "," << y;
        }
    }
}

// The screen's centre of a one-pixel view: the ray straight ahead through the camera.
TEST_F(PanoProgramTest, CentreRays)
{
    const QSize one(1, 1);
    const QSize strip(80 + 96 + 80, 96);
    gl.program->setPicture(0, ramp(strip, markOf0));
    gl.program->setPicture(1, ramp(strip, markOf1));
    const PanoRig::Cubemap cells{96, 80, 4};
    // A camera whose last column is the ray: exactly on a diagonal between two faces.
    const auto along = [](glm::vec3 ray) { return glm::mat3(glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), ray); };
    struct Row
    {
        const char *name;
        glm::vec3 ray;
        int mark;
        glm::vec2 point;
    };
    const Row rows[] = {
        {"ahead: the middle of the first strip's middle cell", {0, 0, 1}, markOf0, {80 + 48, 48}},
        {"x/z diagonal goes to the x cell", {1, 0, 1}, markOf0, {80 + 96, 48}},
        {"z/y diagonal goes to the z cell", {0, 1, 1}, markOf0, {80 + 48, 95.5f}},
        {"behind: the second strip's middle cell", {0, 0, -1}, markOf1, {80 + 48, 48}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Seen seen = seenAt(gl.draw(PanoParameters::make(cells, along(row.ray), 75, 1), one), 0, 0);
        EXPECT_EQ(seen.mark, row.mark);
        EXPECT_NEAR(seen.point.x, row.point.x, 1.0);
        EXPECT_NEAR(seen.point.y, row.point.y, 1.0);
    }

    gl.program->clearPictures();
    gl.program->setPicture(0, ramp(QSize(256, 128), markOf0));
    const Seen middle = seenAt(gl.draw(PanoParameters::make(PanoRig::Equirect{}, glm::mat3(1.0f), 75, 1), one), 0, 0);
    EXPECT_NEAR(middle.point.x, 128, 1.0);
    EXPECT_NEAR(middle.point.y, 64, 1.0);

    gl.program->setPicture(0, ramp(QSize(256, 256), markOf0));
    PanoRig::Fisheye plain;
    const PanoRig::Lens ahead = lensOf(plain, 70, glm::mat3(1.0f), 0);
    const PanoRig::Lens behind = lensOf(plain, 70, PanoRig::backwards(), 0);
    const Seen lens = seenAt(gl.draw(PanoParameters::make(PanoRig::Fisheyes{{behind, ahead}}, glm::mat3(1.0f), 75, 1), one), 0, 0);
    EXPECT_EQ(lens.mark, markOf0);
    EXPECT_NEAR(lens.point.x, 128, 1.0);
    EXPECT_NEAR(lens.point.y, 128, 1.0);
    // No lenses: black.
    EXPECT_EQ(seenAt(gl.draw(PanoParameters::make(PanoRig::Fisheyes{}, glm::mat3(1.0f), 75, 1), one), 0, 0).mark, 0);
}

// Two lenses share a ray in proportion to their weights: full up to 87 degrees off a lens's
// axis, half at 90, none from 93.
TEST_F(PanoProgramTest, LensWeightsFadeFrom87To93Degrees)
{
    gl.program->setPicture(0, ramp(QSize(256, 256), markOf0));
    gl.program->setPicture(1, ramp(QSize(256, 256), markOf1));
    PanoRig::Fisheye plain;
    const std::pair<float, double> rows[] = {{80, (markOf0 + markOf1) / 2.0},
                                             {87, (markOf0 + markOf1) / 2.0},
                                             {90, (0.5 * markOf0 + markOf1) / 1.5},
                                             {93, markOf1},
                                             {120, markOf1}};
    for (const auto &[angle, blue] : rows) {
        SCOPED_TRACE(angle);
        // The ray is the second lens's axis, `angle` off the first lens's.
        const glm::mat3 camera = PanoRig::rot(1, angle);
        const PanoRig::Lens first = lensOf(plain, 40, glm::mat3(1.0f), 0);
        const PanoRig::Lens second = lensOf(plain, 40, glm::transpose(camera), 1);
        const Seen seen = seenAt(gl.draw(PanoParameters::make(PanoRig::Fisheyes{{first, second}}, camera, 75, 1), QSize(1, 1)), 0, 0);
        EXPECT_NEAR(seen.mark, blue, 1.5);
    }
    // A ray that no lens sees within 93 degrees is black.
    const PanoRig::Lens only = lensOf(plain, 40, glm::mat3(1.0f), 0);
    EXPECT_EQ(seenAt(gl.draw(PanoParameters::make(PanoRig::Fisheyes{{only}}, PanoRig::rot(1, 100), 75, 1), QSize(1, 1)), 0, 0).mark, 0);
}

// Both sources side by side in one picture: a second lens, and the cube map's second strip,
// read the picture's right part, the offset in; without an offset they read the second
// picture.
TEST_F(PanoProgramTest, PackedPicturesAreReadFromTheirOffset)
{
    constexpr int otherMark = 30;
    // The left part marked as picture 0, the right part, 256 pixels in, as picture 1; red
    // still says the column within each part.
    QImage packed(512, 256, QImage::Format_RGBA8888);
    for (int y = 0; y < packed.height(); ++y) {
        for (int x = 0; x < packed.width(); ++x)
            packed.setPixelColor(x, y, QColor(x % 256, y, x < 256 ? markOf0 : markOf1));
    }
    gl.program->setPicture(0, packed);
    gl.program->setPicture(1, ramp(QSize(256, 256), otherMark));

    PanoRig::Fisheye plain;
    const PanoRig::Fisheyes lenses{{lensOf(plain, 70, glm::mat3(1.0f), 0), lensOf(plain, 70, PanoRig::backwards(), 1)}};
    const PanoRig::Cubemap cells{96, 80, 4};
    const glm::mat3 behind = PanoRig::rot(1, 180);
    struct Row
    {
        const char *name;
        PanoRig::Layout layout;
        glm::mat3 camera;
        float offset;
        int mark;
        glm::vec2 point;
    };
    const Row rows[] = {
        {"first lens, packed", lenses, glm::mat3(1.0f), 256, markOf0, {128, 128}},
        {"second lens, packed", lenses, behind, 256, markOf1, {128, 128}},
        {"second lens, apart", lenses, behind, 0, otherMark, {128, 128}},
        {"second strip, packed", cells, behind, 256, markOf1, {80 + 48, 48}},
        {"second strip, apart", cells, behind, 0, otherMark, {80 + 48, 48}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Seen seen = seenAt(gl.draw(PanoParameters::make(row.layout, row.camera, 75, 1, row.offset), QSize(1, 1)), 0, 0);
        EXPECT_EQ(seen.mark, row.mark);
        EXPECT_NEAR(seen.point.x, row.point.x, 1.0);
        EXPECT_NEAR(seen.point.y, row.point.y, 1.0);
    }
}

// A picture larger than OpenGL's largest texture is shrunk to fit before it goes up, and
// is still drawn whole.
TEST_F(PanoProgramTest, PicturesBeyondTheTextureLimitAreShrunk)
{
    const int largest = gl.program->largestTexture();
    ASSERT_GT(largest, 0);
    // Red on the left half, blue on the right, twice as wide as a texture can be.
    QImage wide(2 * largest, 2, QImage::Format_RGBA8888);
    for (int y = 0; y < wide.height(); ++y) {
        for (int x = 0; x < wide.width(); ++x)
            wide.setPixelColor(x, y, x < largest ? QColor(255, 0, 0) : QColor(0, 0, 255));
    }
    gl.program->setPicture(0, wide);
    EXPECT_EQ(gl.program->pictureSize(0), QSize(largest, 1));

    // Looking left and right in the panorama: the middles of its two halves.
    const auto along = [](glm::vec3 ray) { return glm::mat3(glm::vec3(0, 0, 1), glm::vec3(0, 1, 0), ray); };
    const QImage left = gl.draw(PanoParameters::make(PanoRig::Equirect{}, along({-1, 0, 0}), 75, 1), QSize(1, 1));
    const QImage right = gl.draw(PanoParameters::make(PanoRig::Equirect{}, along({1, 0, 0}), 75, 1), QSize(1, 1));
    EXPECT_EQ(left.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(right.pixelColor(0, 0), QColor(0, 0, 255));
}
