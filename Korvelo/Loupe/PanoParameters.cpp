/*
 * Packs the recording's layout, the camera and the field of view into the rows of floats that the
 * shader reads. make writes the shared rows first, then those of the layout at hand, and calls
 * putLens for the lenses of a fisheye layout. A fresh block starts zeroed, so rows a layout does
 * not use stay zero.
 */
#include "Korvelo/Loupe/PanoParameters.h"

#include "KorveloCore/Media360/Quaternion.h"

#include <cmath>

namespace {

// Where two lenses' pictures are cross-faded, in degrees off a lens's axis.
constexpr float fadeStarts = 87;
constexpr float fadeEnds = 93;

// Fills the six rows from b on. The lens models share six coefficient slots, and the model number
// says how to read them; slots a model leaves unfilled stay 0.
void putLens(PanoParameters::Block &block, int b, const PanoRig::Lens &lens)
{
    float model = 0;
    float c[6] = {0, 0, 0, 0, 0, 0};
    if (const auto *mei = std::get_if<PanoRig::Mei>(&lens.model)) {
        const float values[6] = {mei->xi, mei->k.x, mei->k.y, mei->k.z, mei->p.x, mei->p.y};
        std::copy(std::begin(values), std::end(values), c);
    } else if (const auto *fisheye = std::get_if<PanoRig::Fisheye>(&lens.model)) {
        model = 1;
        std::copy(std::begin(fisheye->k), std::end(fisheye->k), c);
    } else if (const auto *polynomial = std::get_if<PanoRig::Polynomial>(&lens.model)) {
        model = 2;
        std::copy(std::begin(polynomial->p), std::end(polynomial->p), c);
    }
    block.rows[b] = glm::vec4(model, lens.fx, lens.fy, lens.cx);
    block.rows[b + 1] = glm::vec4(lens.cy, c[0], c[1], c[2]);
    block.rows[b + 2] = glm::vec4(c[3], c[4], c[5], float(lens.source));
    // One matrix column per row, padded to four floats.
    for (int column = 0; column < 3; ++column)
        block.rows[b + 3 + column] = glm::vec4(lens.toLens[column], 0);
}

} // namespace

namespace PanoParameters {

Block make(const PanoRig::Layout &layout, const glm::mat3 &camera, float fovDegrees, float aspect, float packedOffset)
{
    Block block;
    for (int column = 0; column < 3; ++column)
        block.rows[column] = glm::vec4(camera[column], 0);
    const float tanHalf = std::tan(fovDegrees * 0.5f * Quaternion::pi / 180);
    // At 90 degrees and aspect 1.5 this gives 1.5 and 1.
    block.rows[3] = glm::vec4(tanHalf * aspect, tanHalf, 0, 0);
    // Written whole before the cube map branch sets x, which it would otherwise overwrite.
    block.rows[5] = glm::vec4(0, 0, packedOffset, packedOffset > 0 ? 1 : 0);
    if (const auto *cells = std::get_if<PanoRig::Cubemap>(&layout)) {
        block.rows[3].z = 1;
        block.rows[4] = glm::vec4(0, 0, float(cells->face), float(cells->sideCell));
        block.rows[5].x = float(cells->overlap);
    } else if (std::holds_alternative<PanoRig::Equirect>(layout)) {
        block.rows[3].z = 2;
    } else {
        const QList<PanoRig::Lens> &lenses = std::get<PanoRig::Fisheyes>(layout).lenses;
        // Lenses beyond the limit are left out, as the block has no rows for them.
        const int count = int(std::min<qsizetype>(lenses.size(), lensesAtMost));
        block.rows[3].w = float(count);
        block.rows[4] = glm::vec4(fadeStarts, fadeEnds, 0, 0);
        // Lens 0 takes rows 6 to 11 and lens 1 rows 12 to 17, so two lenses make a count of 18.
        for (int i = 0; i < count; ++i)
            putLens(block, 6 + 6 * i, lenses[i]);
        block.count = 6 + 6 * count;
    }
    return block;
}

} // namespace PanoParameters
