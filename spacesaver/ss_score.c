/* How a scale would look: every sample tile rendered at the scale and scored against its
 * reference, the tiles spread over threads; the mean of the worst quarter of the scores. */
#include "spacesaver/ss_internal.h"

#include <stdlib.h>

typedef struct scoring {
    double scale;
    double scores[24];
} scoring;

static int score_tile(ss_handle *handle, int index, ss_worker *worker, void *context)
{
    scoring *s = context;
    const ss_tile *tile = &handle->tiles[index];
    float *rendering = ss_floats_reserve(&worker->rendering, 3 * (size_t)tile->width * (size_t)tile->height);
    if (!rendering || !ss_render_tile(handle, tile, rendering, s->scale, &worker->render_space))
        return 0;
    s->scores[index] = ss_ssimulacra2_within(&worker->metric_space, handle->references[index], rendering, tile->width,
                                             tile->height);
    return 1;
}

static int cmp_double(const void *a, const void *b)
{
    const double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

double ss_score(ss_handle *handle, double scale)
{
    if (handle->tile_count == 0)
        return 100;
    scoring s = {scale, {0}};
    if (!ss_each_tile(handle, score_tile, &s))
        return -1;
    qsort(s.scores, (size_t)handle->tile_count, sizeof s.scores[0], cmp_double);
    const int worst = handle->tile_count < 4 ? 1 : handle->tile_count / 4;
    double sum = 0;
    for (int i = 0; i < worst; ++i)
        sum += s.scores[i];
    return sum / worst;
}
