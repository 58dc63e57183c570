/* The score of the whole picture at a scale, which the sample tiles can't promise alone:
 * the metric's blur runs its recursion in single precision along every row and column,
 * its rounding builds up over the length of a camera picture, and the SSIM term counts
 * that noise only as loss. A large picture of a fine even texture (wood grain) scores
 * several points below every tile cut from it.
 *
 * The picture is rendered a few bands of rows at a time, the bands on threads of their
 * own, each band turned to XYB and halved for the next scale there. Each scale of the
 * metric's pyramid then takes its rows as they come, a thread for each plane of XYB: a
 * row is blurred along and stepped down the columns' recursion once the rows below it
 * that the recursion adds have arrived. A camera-sized
 * picture so needs tens of megabytes where the metric over whole planes needs over eighty
 * bytes a pixel, and the figures are those of ss_ssimulacra2_rgb on the two decoded
 * pictures. */
#include "spacesaver/ss_internal.h"

#include <stdlib.h>
#include <string.h>

/* Rows blurred for a plane, in the order the terms take them: both pictures, their
 * squares and their product. */
enum { quantities = 5 };
/* Picture rows per band, and bands rendered at once: the renderer upsamples chroma within
 * what it renders, a decoder across rows, so each band is rendered with an MCU row more
 * above and below it. */
enum { band_rows = 64, bands_at_once = 4 };

/* One scale of one plane's comparison, fed a row of both pictures at a time. */
typedef struct level {
    int plane, width, height, received;
    int reach, ring; /* the blur's reach; rows kept, the recursion's span and the newest */
    float *xyb;      /* the newest row's six XYB rows, both pictures (the smaller scales) */
    float *kept;     /* per kept row: the plane's row of each picture */
    float *block;    /* the newest row's quantities, before their blur */
    float *blurred;  /* per kept row: its quantities, blurred along */
    float *state;    /* each quantity's column recursion */
    float *zeros;    /* the rows beyond the picture */
    float *columns;  /* the quantities' row the columns' step gives */
    float *row_space;
    float *pair;   /* two rows of both pictures, each plane's two together */
    float *halved; /* both pictures' row at the next scale, three planes each */
    double sums[6][ss_sum_lanes];
    struct level *next;
} level;

static size_t row_floats(const level *l, size_t rows)
{
    return rows * (size_t)l->width;
}

static void free_levels(level *l)
{
    while (l) {
        level *next = l->next;
        free(l->xyb);
        free(l);
        l = next;
    }
}

static void lay_out(level *l)
{
    l->kept = l->xyb + row_floats(l, 6);
    l->block = l->kept + row_floats(l, 2 * (size_t)l->ring);
    l->blurred = l->block + row_floats(l, quantities);
    l->state = l->blurred + row_floats(l, quantities * (size_t)l->ring);
    l->zeros = l->state + row_floats(l, quantities * ss_blur_state_rows);
    l->columns = l->zeros + row_floats(l, 1);
    l->pair = l->columns + row_floats(l, quantities);
    l->row_space = l->pair + row_floats(l, 12);
    l->halved = l->row_space + ss_blur_rows_space(l->width);
}

/* Plane `which`'s scales of a width x height comparison from `scale` on, as
 * ss_ssimulacra2_within measures them: a scale is halved while it is at least 8 pixels
 * each way. */
static level *make_levels(int which, int width, int height, int scale)
{
    level *l = calloc(1, sizeof *l);
    if (!l)
        return NULL;
    *l = (level){.plane = which, .width = width, .height = height, .reach = ss_blur_reach()};
    l->ring = 2 * l->reach + 1;
    const size_t rows = 6 + 2 * (size_t)l->ring + quantities + quantities * (size_t)l->ring +
                        quantities * ss_blur_state_rows + 1 + quantities + 12;
    l->xyb = calloc(row_floats(l, rows) + ss_blur_rows_space(width) + 6 * ((size_t)width + 1) / 2, sizeof(float));
    if (!l->xyb) {
        free(l);
        return NULL;
    }
    lay_out(l);
    if (width >= 8 && height >= 8 && scale + 1 < ss_metric_scales) {
        l->next = make_levels(which, (width + 1) / 2, (height + 1) / 2, scale + 1);
        if (!l->next) {
            free_levels(l);
            return NULL;
        }
    }
    return l;
}

static float *kept_row(float *rows, const level *l, int row, size_t rows_each)
{
    return rows + row_floats(l, rows_each * (size_t)(row % l->ring));
}

/* Output row n of the columns' blur of each quantity, and when it is a row of the
 * picture, its terms. */
static void step_down(level *l, int n)
{
    const int top = n - l->reach - 1, bottom = n + l->reach - 1;
    const float *above = top >= 0 ? kept_row(l->blurred, l, top, quantities) : NULL;
    const float *below = bottom < l->height ? kept_row(l->blurred, l, bottom, quantities) : NULL;
    for (int q = 0; q < quantities; ++q)
        ss_blur_column_step(above ? above + row_floats(l, (size_t)q) : l->zeros,
                            below ? below + row_floats(l, (size_t)q) : l->zeros,
                            l->state + row_floats(l, (size_t)q * ss_blur_state_rows), l->columns + row_floats(l, (size_t)q),
                            l->width);
    if (n < 0)
        return;
    const float *pictures = kept_row(l->kept, l, n, 2), *blur = l->columns;
    ss_terms_add(pictures, pictures + l->width, blur, blur + l->width, blur + row_floats(l, 2), blur + row_floats(l, 3),
                 blur + row_floats(l, 4), (size_t)l->width, l->sums);
}

/* A row of the plane of both pictures: kept, and blurred along with their squares and
 * their product, then the columns' step it completes. */
static void take_row(level *l, const float *reference, const float *distorted)
{
    const size_t w = (size_t)l->width;
    float *kept = kept_row(l->kept, l, l->received, 2), *rows = l->block;
    memcpy(kept, reference, w * sizeof(float));
    memcpy(kept + w, distorted, w * sizeof(float));
    memcpy(rows, kept, 2 * w * sizeof(float));
    ss_multiply(kept, kept, rows + 2 * w, w);
    ss_multiply(kept + w, kept + w, rows + 3 * w, w);
    ss_multiply(kept, kept + w, rows + 4 * w, w);
    ss_blur_rows(rows, kept_row(l->blurred, l, l->received, quantities), l->row_space, l->width, quantities);
    step_down(l, l->received - l->reach + 1);
    ++l->received;
}

/* Keeps a row of both pictures, three planes each, as the halving reads a pair of rows:
 * each plane's two rows together. */
static void keep_for_halving(level *l, int which, const float *const reference[3], const float *const distorted[3])
{
    const size_t w = (size_t)l->width;
    for (int p = 0; p < 2; ++p)
        for (int c = 0; c < 3; ++c)
            memcpy(l->pair + 6 * w * (size_t)p + 2 * w * (size_t)c + w * (size_t)which, (p ? distorted : reference)[c],
                   w * sizeof(float));
}

static void feed(level *l, const float *const reference[3], const float *const distorted[3]);

/* The kept pair (or the last row alone) halved into the next scale's row. */
static void halve(level *l, int rows)
{
    const size_t w = (size_t)l->width, half = (size_t)(l->width + 1) / 2;
    for (int p = 0; p < 6; ++p)
        ss_downsample_apart(l->pair + 2 * w * (size_t)p, l->width, rows, l->halved + half * (size_t)p);
    const float *halved[6];
    for (int p = 0; p < 6; ++p)
        halved[p] = l->halved + half * (size_t)p;
    feed(l->next, halved, halved + 3);
}

/* A row of both pictures at a smaller scale, three planes of linear RGB each. */
static void feed(level *l, const float *const reference[3], const float *const distorted[3])
{
    if (l->next) {
        keep_for_halving(l, l->received % 2, reference, distorted);
        if (l->received % 2)
            halve(l, 2);
    }
    const size_t w = (size_t)l->width;
    float *a[3] = {l->xyb, l->xyb + w, l->xyb + 2 * w}, *b[3] = {l->xyb + 3 * w, l->xyb + 4 * w, l->xyb + 5 * w};
    ss_xyb_apart(reference, w, a);
    ss_xyb_apart(distorted, w, b);
    take_row(l, a[l->plane], b[l->plane]);
}

/* The steps whose lower row lies beyond the picture. */
static void finish_steps(level *l)
{
    for (int n = l->received - l->reach + 1; n < l->height; ++n)
        step_down(l, n);
}

/* The same at a smaller scale and the ones below it, the last row halved alone when the
 * scale has an odd number. */
static void finish(level *l)
{
    finish_steps(l);
    if (!l->next)
        return;
    if (l->received % 2)
        halve(l, 1);
    finish(l->next);
}

/* What the threads share: the handle, each plane's scales, and the bands being measured. */
typedef struct whole {
    double scale;
    int width, height, mcu_height;
    level *planes[3];
    /* Per band at once: the picture as it is and at the scale, rendered in linear RGB and
     * turned to XYB a row at a time (three planes in each row's place), then both
     * halved for the next scale, three planes each. */
    float *bands;
    size_t picture_floats, half_plane_floats, band_floats;
    int first_band, bands_now;
} whole;

/* Rows `from` to `to` rendered for band `band`, its own rows `top` to `last`. */
typedef struct band {
    int from, to, top, last;
} band;

static band band_at(const whole *w, int index)
{
    band b;
    b.top = index * band_rows;
    b.last = b.top + band_rows < w->height ? b.top + band_rows : w->height;
    b.from = b.top >= w->mcu_height ? b.top - w->mcu_height : 0;
    b.to = b.last + w->mcu_height < w->height ? b.last + w->mcu_height : w->height;
    return b;
}

static float *band_memory(const whole *w, int index)
{
    return w->bands + w->band_floats * (size_t)index;
}

/* The band's own rows of a rendered picture halved, and then each turned to XYB in place. */
static int halve_and_turn(const whole *w, const band *b, float *picture, float *halves, ss_floats *scratch)
{
    const size_t row = 3 * (size_t)w->width, width = (size_t)w->width;
    float *own = picture + row * (size_t)(b->top - b->from);
    if (w->planes[0]->next)
        for (int c = 0; c < 3; ++c)
            ss_downsample_interleaved(own + c, w->width, b->last - b->top, halves + w->half_plane_floats * (size_t)c);
    float *xyb = ss_floats_reserve(scratch, row);
    if (!xyb)
        return 0;
    for (int y = b->top; y < b->last; ++y, own += row) {
        float *planes[3] = {xyb, xyb + width, xyb + 2 * width};
        ss_xyb_interleaved(own, width, planes);
        memcpy(own, xyb, row * sizeof(float));
    }
    return 1;
}

static int render_band(ss_handle *handle, int index, ss_worker *worker, void *context)
{
    const whole *w = context;
    const band b = band_at(w, w->first_band + index);
    const ss_tile region = {0, b.from, w->width, b.to - b.from};
    float *pictures[2] = {band_memory(w, index), band_memory(w, index) + w->picture_floats};
    float *halves = pictures[1] + w->picture_floats;
    for (int p = 0; p < 2; ++p)
        if (!ss_render_tile(handle, &region, pictures[p], p ? w->scale : 0, &worker->render_space) ||
            !halve_and_turn(w, &b, pictures[p], halves + 3 * w->half_plane_floats * (size_t)p, &worker->rendering))
            return 0;
    return 1;
}

static int measure_plane(ss_handle *handle, int which, ss_worker *worker, void *context)
{
    (void)handle;
    (void)worker;
    const whole *w = context;
    level *first = w->planes[which];
    const size_t row = 3 * (size_t)w->width, offset = (size_t)which * (size_t)w->width;
    const size_t half_width = (size_t)(w->width + 1) / 2;
    for (int index = 0; index < w->bands_now; ++index) {
        const band b = band_at(w, w->first_band + index);
        const float *reference = band_memory(w, index) + row * (size_t)(b.top - b.from) + offset;
        const float *distorted = reference + w->picture_floats;
        for (int y = b.top; y < b.last; ++y)
            take_row(first, reference + row * (size_t)(y - b.top), distorted + row * (size_t)(y - b.top));
        if (!first->next)
            continue;
        const float *halves = band_memory(w, index) + 2 * w->picture_floats;
        for (int k = 0; k < (b.last - b.top + 1) / 2; ++k) {
            const float *rows[6];
            for (int p = 0; p < 6; ++p)
                rows[p] = halves + w->half_plane_floats * (size_t)p + half_width * (size_t)k;
            feed(first->next, rows, rows + 3);
        }
    }
    return 1;
}

static int finish_plane(ss_handle *handle, int which, ss_worker *worker, void *context)
{
    (void)handle;
    (void)worker;
    level *first = ((whole *)context)->planes[which];
    finish_steps(first);
    if (first->next)
        finish(first->next);
    return 1;
}

static double score_planes(level *const planes[3])
{
    ss_averages measured[ss_metric_scales][3];
    int scales = 0;
    for (int c = 0; c < 3; ++c) {
        scales = 0;
        for (const level *l = planes[c]; l; l = l->next, ++scales)
            ss_terms_average((const double(*)[ss_sum_lanes])l->sums, (size_t)l->width * (size_t)l->height,
                             &measured[scales][c]);
    }
    return ss_metric_score((const ss_averages(*)[3])measured, scales);
}

static int measure(ss_handle *handle, whole *w)
{
    const int bands = (w->height + band_rows - 1) / band_rows;
    for (w->first_band = 0; w->first_band < bands; w->first_band += bands_at_once) {
        w->bands_now = bands - w->first_band < bands_at_once ? bands - w->first_band : bands_at_once;
        if (!ss_each(handle, w->bands_now, render_band, w) || !ss_each(handle, 3, measure_plane, w))
            return 0;
    }
    return ss_each(handle, 3, finish_plane, w);
}

double ss_whole_score(ss_handle *handle, double scale)
{
    ss_blur_init_once();
    whole w = {scale, (int)handle->decompressor.image_width, (int)handle->decompressor.image_height,
               8 * handle->decompressor.max_v_samp_factor, {NULL, NULL, NULL}, NULL, 0, 0, 0, 0, 0};
    if (w.width < 8 || w.height < 8)
        return 100;
    w.picture_floats = 3 * (size_t)w.width * (size_t)(band_rows + 2 * w.mcu_height);
    w.half_plane_floats = (size_t)(w.width + 1) / 2 * (band_rows / 2);
    w.band_floats = 2 * w.picture_floats + 6 * w.half_plane_floats;
    w.bands = malloc(w.band_floats * bands_at_once * sizeof(float));
    int made = w.bands != NULL;
    for (int c = 0; c < 3; ++c)
        made = made && (w.planes[c] = make_levels(c, w.width, w.height, 0)) != NULL;
    const double score = made && measure(handle, &w) ? score_planes(w.planes) : -1;
    for (int c = 0; c < 3; ++c)
        free_levels(w.planes[c]);
    free(w.bands);
    return score;
}
