/* How much requantisation loses where, read from the luma coefficients alone: per block,
 * the energy the coarser table takes away relative to the detail the block holds, the way
 * the metric's SSIM term weighs a change against local contrast. A flat sky losing a
 * little counts for more than foliage losing a lot. */
#include "spacesaver/ss_internal.h"

#include <stdlib.h>

/* Where the search ends on most camera JPEGs; which parts lose most hardly changes with
 * the scale, so one ranking serves every probe. */
static const double ranking_scale = 40;
/* Detail, in squared dequantised coefficients, that a block's loss is measured against
 * even when the block is flat: without it a near-flat block's few small changes would
 * rank above everything. */
static const double flat_detail = 1000;

static double block_loss(const JCOEF *stored, const uint16_t source[DCTSIZE2], const uint16_t coarser[DCTSIZE2])
{
    double lost = 0, detail = 0;
    for (int k = 1; k < DCTSIZE2; ++k) {
        /* Most coefficients of a photograph are zero and stay so: skipping them is most of
         * the map's speed. */
        if (stored[k] == 0)
            continue;
        const double value = (double)source[k] * stored[k];
        const double change = value - (double)coarser[k] * ss_requantised(stored[k], source[k], coarser[k]);
        lost += change * change;
        detail += value * value;
    }
    return lost / (detail + flat_detail);
}

int ss_loss_map_make(ss_handle *handle, ss_loss_map *map)
{
    struct jpeg_decompress_struct *info = &handle->decompressor;
    const jpeg_component_info *luma = &info->comp_info[0];
    map->columns = (int)luma->width_in_blocks;
    map->rows = (int)luma->height_in_blocks;
    map->block_width = 8 * info->max_h_samp_factor / luma->h_samp_factor;
    map->block_height = 8 * info->max_v_samp_factor / luma->v_samp_factor;
    const size_t stride = (size_t)map->columns + 1;
    map->sums = calloc(stride * ((size_t)map->rows + 1), sizeof(double));
    if (!map->sums)
        return 0;
    uint16_t coarser[DCTSIZE2];
    const uint16_t *source = handle->source_tables[0];
    ss_tables_for(source, ss_base_for(info, handle->base_tables, 0), ranking_scale, coarser);
    for (int row = 0; row < map->rows; ++row) {
        const JBLOCKROW blocks = handle->block_rows[0][row];
        double across = 0;
        for (int column = 0; column < map->columns; ++column) {
            across += block_loss(blocks[column], source, coarser);
            map->sums[(size_t)(row + 1) * stride + (size_t)column + 1] = map->sums[(size_t)row * stride + (size_t)column + 1] + across;
        }
    }
    return 1;
}

void ss_loss_map_free(ss_loss_map *map)
{
    free(map->sums);
    map->sums = NULL;
}

static int at_most(int value, int limit)
{
    return value < limit ? value : limit;
}

double ss_loss_in(const ss_loss_map *map, const ss_tile *tile)
{
    const size_t stride = (size_t)map->columns + 1;
    const int left = at_most(tile->x / map->block_width, map->columns);
    const int right = at_most((tile->x + tile->width) / map->block_width, map->columns);
    const int top = at_most(tile->y / map->block_height, map->rows);
    const int bottom = at_most((tile->y + tile->height) / map->block_height, map->rows);
    const double *sums = map->sums;
    return sums[(size_t)bottom * stride + (size_t)right] - sums[(size_t)top * stride + (size_t)right]
           - sums[(size_t)bottom * stride + (size_t)left] + sums[(size_t)top * stride + (size_t)left];
}
