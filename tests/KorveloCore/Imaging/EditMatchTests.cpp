/*
 * Checks how an edited preview is lined up with the plain photo and its colour grade carried over
 * to full size. The main test makes a preview with a known warp and a known grade, runs match(),
 * and expects both back within narrow tolerances. The others call the stages one by one: fit,
 * apply, correct and solve on a picture that needs no change, then the limits at which a stage
 * refuses. Those limits are tried from both sides, so moving one in the code breaks a row here.
 */
#include "KorveloCore/Imaging/EditMatch.h"

#include "tests/support/RenderFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

EditMatch::Bitmap scene(QSize size, quint32 seed)
{
    return *EditMatch::Bitmap::drawn(RenderFixtures::scene(size, seed));
}

// The grade an editor might have applied: warmer, flatter shadows.
std::array<float, 3> graded(const std::array<float, 3> &rgb)
{
    // Inputs from 0 to 1 come out between 0.02 and 0.95, so no channel clips and the grade stays
    // linear throughout.
    return {0.85f * rgb[0] + 0.1f, 0.9f * rgb[1] + 0.03f, 0.75f * rgb[2] + 0.02f};
}

void putPixel(EditMatch::Bitmap &bitmap, int x, int y, const std::array<float, 3> &rgb)
{
    std::uint8_t *pixel = bitmap.pixel(x, y);
    // Pixels are stored blue, green, red, hence 2 - c. The 0.5 rounds to the nearest level, and
    // the clamp comes before the cast because converting a float outside the byte's range is
    // undefined.
    for (int c = 0; c < 3; ++c)
        pixel[2 - c] = std::uint8_t(std::clamp(rgb[std::size_t(c)] * 255 + 0.5f, 0.0f, 255.0f));
}

// The small plain picture seen through `warp` and graded, as the editor's preview would
// show it: each preview pixel takes the plain point the warp maps onto it.
EditMatch::Bitmap editedPreview(const EditMatch::Bitmap &small, const EditMatch::Warp &warp)
{
    EditMatch::Bitmap preview(small.width, small.height);
    for (int y = 0; y < preview.height; ++y) {
        for (int x = 0; x < preview.width; ++x) {
            // First guess, with the distortion left out. For the warp used below, preview column 0
            // starts at (0 + 3) / 1.02 = 2.94.
            QPointF p((x + warp.ox) / warp.a, (y + warp.oy) / warp.a);
            // The warp maps plain points to preview points, and the opposite is needed here. Each
            // step maps the guess, measures how far it lands from (x, y), and moves the guess back
            // by that much; with a distortion this small the error shrinks at every step.
            for (int step = 0; step < 20; ++step)
                p -= (warp.map(p.x(), p.y(), small.width, small.height) - QPointF(x, y)) / warp.a;
            putPixel(preview, x, y, graded(small.sample(float(p.x()), float(p.y()))));
        }
    }
    return preview;
}

TEST(EditMatch, AWarpedAndGradedPreviewIsFoundAndItsGradeCarriedToFullSize)
{
    using namespace EditMatch;
    const Bitmap plain = scene({1800, 1200}, 7);
    const Bitmap small = plain.resized({600, 400});
    // Scale, distortion, then the two offsets, in pixels of the 600 by 400 picture and not of the
    // full-size one.
    const Warp known{1.02f, 0.03f, 3, -2};
    const Bitmap preview = editedPreview(small, known);

    // match() gets the full-size picture, three times the preview's size, yet the warp it returns
    // is in the preview's pixels, as the comparisons below show.
    const std::optional<Result> result = match(plain, preview, std::nullopt);
    ASSERT_TRUE(result);
    EXPECT_NEAR(result->warp.a, known.a, 0.002) << result->warp.text().toStdString();
    EXPECT_NEAR(result->warp.k1, known.k1, 0.005) << result->warp.text().toStdString();
    EXPECT_NEAR(result->warp.ox, known.ox, 0.3) << result->warp.text().toStdString();
    EXPECT_NEAR(result->warp.oy, known.oy, 0.3) << result->warp.text().toStdString();

    double levels = 0;
    for (int y = 0; y < result->region.height(); ++y) {
        for (int x = 0; x < result->region.width(); ++x) {
            // The result covers only `region` of the plain picture; its pixel (0, 0) lies at the
            // region's top left corner.
            const std::uint8_t *plainPixel = plain.pixel(result->region.left() + x, result->region.top() + y);
            const std::array<float, 3> expected =
                graded({plainPixel[2] / 255.0f, plainPixel[1] / 255.0f, plainPixel[0] / 255.0f});
            const std::uint8_t *got = result->image.pixel(x, y);
            for (int c = 0; c < 3; ++c)
                levels += std::abs(float(got[2 - c]) - expected[std::size_t(c)] * 255);
        }
    }
    // Mean difference per channel, in levels of 255. An empty region would give 0 / 0, which is
    // not less than 3, so it fails too.
    EXPECT_LT(levels / (3.0 * result->region.width() * result->region.height()), 3.0);

    EXPECT_FALSE(match(plain, editedPreview(scene({600, 400}, 99), known), std::nullopt)) << "another photo's preview";
}

TEST(EditMatch, AnIdenticalReferenceNeedsNoChangeAndASingularSystemFallsBack)
{
    using namespace EditMatch;
    const Bitmap small = scene({240, 160}, 3);
    std::vector<bool> everywhere(std::size_t(small.width) * small.height, true);
    const Grid grid = fit(small, small, &everywhere, 16, 10);
    // Twelve coefficients for each vertex, four rows of three: a colour matrix with its diagonal
    // at 0, 4 and 8, and the offsets in 9 to 11. Identical pictures must give the identity with no
    // offset.
    for (std::size_t vertex = 0; vertex < grid.a.size() / 12; ++vertex)
        for (std::size_t k = 0; k < 12; ++k)
            ASSERT_NEAR(grid.a[vertex * 12 + k], (k == 0 || k == 4 || k == 8) ? 1.0 : 0.0, 0.02) << vertex << ' ' << k;
    EXPECT_LT(grid.error, 0.6);
    Bitmap image = apply(grid, small, 1);
    EXPECT_EQ(correct(image, grid, small, small, everywhere, 1, QRect(0, 0, small.width, small.height), {0.09f, 0.16f}), 0);

    // With an all-zero system only the prior's weight is left on the diagonal. At 1e-13 the pivot
    // is too small to divide by; at 1.0 the equations reduce to the prior itself.
    const Matrix43 prior{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(solve(Matrix44{}, Matrix43{}, prior, 1e-13), std::nullopt) << "a pivot under 10^-12";
    EXPECT_EQ(solve(Matrix44{}, Matrix43{}, prior, 1.0), prior) << "a vertex no pixel touches takes the prior";
}

TEST(EditMatch, EachStageRefusesAtItsLimit)
{
    using namespace EditMatch;
    // The plain picture is about ten times the preview each time, so only the preview's smaller
    // side decides.
    const struct
    {
        const char *name;
        QSize plain;
        QSize preview;
        bool matched;
    } cases[] = {
        {"small side 63", {630, 945}, {63, 94}, false},
        {"small side 64", {640, 960}, {64, 96}, true},
    };
    for (const auto &each : cases) {
        const Bitmap plain = scene(each.plain, 11);
        const Bitmap preview = plain.resized(each.preview);
        EXPECT_EQ(match(plain, preview, std::nullopt).has_value(), each.matched) << each.name;
    }
    // Scores and warps exactly on a limit are refused. The negative distortion shows that its size
    // counts and not its sign.
    const struct
    {
        const char *name;
        Warp warp;
        float score;
        bool plausible;
    } lineUps[] = {
        {"score 0.5", {}, 0.5f, false},
        {"score over 0.5", {}, 0.501f, true},
        {"scale 8 % off", {1.08f, 0, 0, 0}, 0.9f, false},
        {"scale under 8 % off", {1.079f, 0, 0, 0}, 0.9f, true},
        {"distortion 0.1", {1, 0.1f, 0, 0}, 0.9f, false},
        {"distortion under 0.1", {1, -0.099f, 0, 0}, 0.9f, true},
    };
    for (const auto &row : lineUps)
        EXPECT_EQ(plausible(row.warp, row.score), row.plausible) << row.name;
    // Only the error is set, so a grid that is otherwise empty passes or fails on that alone.
    Grid grid;
    grid.error = 14;
    EXPECT_FALSE(explains(grid)) << "error 14";
    grid.error = 13.99f;
    EXPECT_TRUE(explains(grid));
    // 60 of 300 and 40 of 200 are exactly a fifth, which is still too little; both sides have to
    // exceed it.
    EXPECT_FALSE(coversEnough(QRectF(0, 0, 60, 100), {300, 200})) << "a fifth of the width";
    EXPECT_FALSE(coversEnough(QRectF(0, 0, 100, 40), {300, 200})) << "a fifth of the height";
    EXPECT_TRUE(coversEnough(QRectF(0, 0, 60.5, 40.5), {300, 200}));

    EXPECT_EQ(ncc(Gray(scene({64, 4}, 1)), Gray(scene({64, 4}, 1)), Warp{}), -1) << "4 pixels high";
    // Shifted by 60 in a picture of 64, only a corner about 4 by 4 pixels still overlaps. The -1
    // is the lowest a correlation can be, so such a position can't win.
    EXPECT_EQ(ncc(Gray(scene({64, 64}, 1)), Gray(scene({64, 64}, 1)), Warp{1, 0, 60, 60}), -1) << "too few points inside";
}

} // namespace
