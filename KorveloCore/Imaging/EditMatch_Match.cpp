/*
 * Fits the colour change between a plain picture and an edited preview at the preview's scale,
 * then applies it to the plain picture at full size. match() shrinks the plain picture, lines the
 * preview up with it, fits a grid, applies that grid and corrects the outcome. Three checks stand
 * between the steps, on the line-up, the fit and the covered area, and a failed one ends the run
 * with no result.
 */
#include "KorveloCore/Imaging/EditMatch.h"

#include <cmath>

namespace EditMatch {

namespace {

// Below this the small pictures hold too little to line up.
constexpr int smallestSide = 64;
constexpr float leastLineUp = 0.5f;
constexpr float mostScaleOff = 0.08f;
constexpr float mostDistortion = 0.1f;
// Mean levels a fitted grid may miss the reference by: more is another edit than colour.
constexpr float mostGridError = 14;
// A reference showing less than this share of either side is too small a crop to trust.
constexpr double leastCover = 0.2;
constexpr std::pair<float, float> healThresholds{0.09f, 0.16f};

void lap(Clock *clock, const char *label)
{
    if (clock)
        clock->lap(QString::fromLatin1(label));
}

} // namespace

bool plausible(const Warp &warp, float score)
{
    // A scale of 1.07 passes and 1.09 does not. A NaN in one of these values fails too, as
    // comparisons with it are false.
    return score > leastLineUp && std::abs(warp.a - 1) < mostScaleOff && std::abs(warp.k1) < mostDistortion;
}

bool explains(const Grid &grid)
{
    return grid.error < mostGridError;
}

bool coversEnough(const QRectF &covered, QSize small)
{
    return covered.width() > leastCover * small.width() && covered.height() > leastCover * small.height();
}

std::optional<Result> match(const Bitmap &plain, const Bitmap &preview, std::optional<QSizeF> cropFraction, Clock *clock)
{
    if (plain.width < 2 || plain.height < 2 || preview.width < 2 || preview.height < 2)
        return std::nullopt;
    // Pixels of the shrunk picture per plain pixel. A 1500 wide preview showing half of a 6000
    // wide picture gives 1500 / (0.5 * 6000) = 0.5, so the shrunk picture is 3000 wide.
    const float c = float(preview.width) / (float(cropFraction ? cropFraction->width() : 1.0) * float(plain.width));
    const QSize smallSize(int(std::round(c * float(plain.width))), int(std::round(c * float(plain.height))));
    if (smallSize.width() < smallestSide || smallSize.height() < smallestSide)
        return std::nullopt;
    const Bitmap small = plain.resized(smallSize);
    lap(clock, "shrink");

    const auto [warp, score] = lineUp(small, preview);
    lap(clock, "line up");
    if (!plausible(warp, score))
        return std::nullopt;
    const auto [aligned, mask] = align(preview, smallSize, warp);
    Grid grid = fit(small, aligned, &mask, 16, 10);
    lap(clock, "fit");
    if (!explains(grid))
        return std::nullopt;
    const QRectF rect = covered(smallSize, preview.size(), warp);
    if (!coversEnough(rect, smallSize))
        return std::nullopt;

    // Dividing by c leads from shrunk pixels back to plain ones. The rounding can leave the far
    // edge just outside the picture, hence the intersection.
    const QRect region = QRect(int(std::ceil(rect.left() / c)), int(std::ceil(rect.top() / c)),
                               int(std::floor(rect.width() / c)), int(std::floor(rect.height() / c)))
                             .intersected(QRect(0, 0, plain.width, plain.height));
    if (region.isEmpty())
        return std::nullopt;
    Bitmap image = apply(grid, plain, c, region);
    lap(clock, "apply");
    const float healed = correct(image, grid, small, aligned, mask, c, region, healThresholds);
    lap(clock, "correct");
    // The grid is moved out only here, since correct() still reads it.
    return Result{std::move(image), warp, score, std::move(grid), region, healed};
}

} // namespace EditMatch
