/* How a scale would look: every sample tile rendered at the scale and scored against its
 * reference; the mean of the worst quarter of the scores. */
#include "spacesaver/ss_internal.h"

#include <stdlib.h>

static int cmp_double(const void *a, const void *b)
{
    const double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

double ss_score(ss_handle *handle, double scale)
{
    if (handle->tile_count == 0)
        return 100;
    double scores[24];
    float *volatile rendering = NULL;
    if (setjmp(handle->recovery)) {
        free(rendering);
        return -1;
    }
    for (int i = 0; i < handle->tile_count; ++i) {
        const ss_tile *tile = &handle->tiles[i];
        rendering = malloc(sizeof(float) * 3 * (size_t)tile->width * (size_t)tile->height);
        if (!rendering || !ss_render_tile(handle, tile, rendering, scale)) {
            free(rendering);
            return -1;
        }
        scores[i] = ss_ssimulacra2_rgb(handle->references[i], rendering, tile->width, tile->height);
        free(rendering);
        rendering = NULL;
    }
    qsort(scores, (size_t)handle->tile_count, sizeof scores[0], cmp_double);
    const int worst = handle->tile_count < 4 ? 1 : handle->tile_count / 4;
    double sum = 0;
    for (int i = 0; i < worst; ++i)
        sum += scores[i];
    return sum / worst;
}
