/* Where the sample tiles sit: up to 20 tiles of 256 x 256 spread evenly over the image
 * on whole MCUs, or the whole image when it is too small for such tiles. */
#include "spacesaver/spacesaver.h"

static int down_to(int value, int step)
{
    return value / step * step;
}

int ss_plan_tiles(int width, int height, int mcu_width, int mcu_height, ss_tile tiles[ss_max_tiles])
{
    const int whole_width = down_to(width, mcu_width), whole_height = down_to(height, mcu_height);
    int tile_width = width >= 256 ? 256 : whole_width;
    int tile_height = height >= 256 ? 256 : whole_height;
    if (tile_width < 64 || tile_height < 64) {
        tile_width = whole_width;
        tile_height = whole_height;
    }
    if (tile_width < 1 || tile_height < 1)
        return 0;
    const int across = width >= height ? 5 : 4, down = width < height ? 5 : 4;
    const int columns = width >= 2 * tile_width ? across : 1;
    const int rows = height >= 2 * tile_height ? down : 1;
    int count = 0;
    for (int row = 0; row < rows; ++row) {
        const int y = rows == 1 ? 0 : down_to((int)((row + 0.5) * (height - tile_height) / down), mcu_height);
        for (int column = 0; column < columns; ++column) {
            const int x = columns == 1 ? 0 : down_to((int)((column + 0.5) * (width - tile_width) / across), mcu_width);
            tiles[count++] = (ss_tile){x, y, tile_width, tile_height};
        }
    }
    return count;
}
