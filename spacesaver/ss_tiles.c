/* Where the sample tiles sit: up to 20 tiles of 256 x 256 spread evenly over the image
 * on whole MCUs, or the whole image when it is too small for such tiles. On a picture
 * larger than its grid of tiles each tile then slides, within its share of the picture,
 * to where requantisation loses most: evenly spread tiles cover a twentieth of a camera
 * picture or less, and the worst of it (a smooth sky, a soft background) lies anywhere. */
#include "spacesaver/ss_internal.h"

#include <stdlib.h>

static int down_to(int value, int step)
{
    return value / step * step;
}

typedef struct grid {
    int tile_width, tile_height;
    int columns, rows;  /* tiles placed */
    int across, down;   /* shares the spare width and height are cut into */
} grid;

static grid plan_grid(int width, int height, int mcu_width, int mcu_height)
{
    const int whole_width = down_to(width, mcu_width), whole_height = down_to(height, mcu_height);
    grid g = {width >= 256 ? 256 : whole_width, height >= 256 ? 256 : whole_height, 0, 0, 0, 0};
    if (g.tile_width < 64 || g.tile_height < 64) {
        g.tile_width = whole_width;
        g.tile_height = whole_height;
    }
    if (g.tile_width < 1 || g.tile_height < 1)
        return g;
    g.across = width >= height ? 5 : 4;
    g.down = width < height ? 5 : 4;
    g.columns = width >= 2 * g.tile_width ? g.across : 1;
    g.rows = height >= 2 * g.tile_height ? g.down : 1;
    return g;
}

/* Where share `index` of the `count` shares of the spare length begins, on whole MCUs;
 * the plan puts each tile in the middle of its share (index + 0.5). */
static int share_start(double index, int spare, int count, int mcu)
{
    return down_to((int)(index * spare / count), mcu);
}

int ss_plan_tiles(int width, int height, int mcu_width, int mcu_height, ss_tile tiles[ss_max_tiles])
{
    const grid g = plan_grid(width, height, mcu_width, mcu_height);
    int count = 0;
    for (int row = 0; row < g.rows; ++row) {
        const int y = g.rows == 1 ? 0 : share_start(row + 0.5, height - g.tile_height, g.down, mcu_height);
        for (int column = 0; column < g.columns; ++column) {
            const int x = g.columns == 1 ? 0 : share_start(column + 0.5, width - g.tile_width, g.across, mcu_width);
            tiles[count++] = (ss_tile){x, y, g.tile_width, g.tile_height};
        }
    }
    return count;
}

/* The position in [first, last] (on whole MCUs) of the tile losing most, the planned
 * one when nothing loses more. */
static ss_tile most_lost(const ss_loss_map *map, ss_tile planned, int first_x, int last_x, int first_y, int last_y,
                         int mcu_width, int mcu_height)
{
    ss_tile best = planned;
    double most = ss_loss_in(map, &planned);
    for (int y = first_y; y <= last_y; y += mcu_height)
        for (int x = first_x; x <= last_x; x += mcu_width) {
            const ss_tile candidate = {x, y, planned.width, planned.height};
            const double lost = ss_loss_in(map, &candidate);
            if (lost > most) {
                most = lost;
                best = candidate;
            }
        }
    return best;
}

int ss_slide_tiles(const ss_loss_map *map, int width, int height, int mcu_width, int mcu_height,
                   ss_tile tiles[ss_max_tiles])
{
    const int count = ss_plan_tiles(width, height, mcu_width, mcu_height, tiles);
    const grid g = plan_grid(width, height, mcu_width, mcu_height);
    /* Where the tiles overlap their neighbours' shares anyway they already cover most of
     * the picture: the plan stands. */
    if (g.columns < 2 || g.rows < 2 || width < g.across * g.tile_width || height < g.down * g.tile_height)
        return count;
    const int spare_x = width - g.tile_width, spare_y = height - g.tile_height;
    for (int i = 0; i < count; ++i) {
        const int row = i / g.columns, column = i % g.columns;
        tiles[i] = most_lost(map, tiles[i], share_start(column, spare_x, g.across, mcu_width),
                             share_start(column + 1, spare_x, g.across, mcu_width), share_start(row, spare_y, g.down, mcu_height),
                             share_start(row + 1, spare_y, g.down, mcu_height), mcu_width, mcu_height);
    }
    return count;
}
