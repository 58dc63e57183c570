/* The score of the whole picture at a scale, which the sample tiles can't promise alone:
 * the metric's blur runs its recursion in single precision along every row and column,
 * its rounding builds up over the length of a camera picture, and the SSIM term counts
 * that noise only as loss. A large picture of a fine even texture (wood grain) scores
 * several points below every tile cut from it.
 *
 * The picture is rendered a few bands of rows at a time, the bands on threads of their
 * own, and each scale of the metric's pyramid takes its rows as they come, a thread for
 * each plane of XYB: a row is turned to XYB, blurred along, and stepped down the columns'
 * recursion once the rows below it that the recursion adds have arrived. A camera-sized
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
    float *xyb;      /* scratch: the newest row's six XYB rows, both pictures */
    float *kept;     /* per kept row: the plane's row of each picture */
    float *block;    /* the newest row's quantities, before their blur */
    float *blurred;  /* per kept row: its quantities, blurred along */
    float *state;    /* each quantity's column recursion */
    float *zeros;    /* the rows beyond the picture */
    float *columns;  /* the quantities' row the columns' step gives */
    float *row_space;
    float *pair;   /* two rows of both pictures, as the halving reads them */
    float *halved; /* both pictures' row at the next scale, three planes each */
    int step;      /* 3 where rows come as interleaved RGB, 1 as three planes */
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
static level *make_levels(int which, int width, int height, int step, int scale)
{
    level *l = calloc(1, sizeof *l);
    if (!l)
        return NULL;
    *l = (level){.plane = which, .width = width, .height = height, .step = step, .reach = ss_blur_reach()};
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
        l->next = make_levels(which, (width + 1) / 2, (height + 1) / 2, 1, scale + 1);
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

/* The newest row's plane in XYB, kept, and the blur along it of both pictures' rows,
 * their squares and their product. */
static void blur_along(level *l, const float *reference, const float *distorted)
{
    const size_t w = (size_t)l->width;
    float *a[3] = {l->xyb, l->xyb + w, l->xyb + 2 * w}, *b[3] = {l->xyb + 3 * w, l->xyb + 4 * w, l->xyb + 5 * w};
    if (l->step == 3) {
        ss_xyb_interleaved(reference, w, a);
        ss_xyb_interleaved(distorted, w, b);
    } else {
        const float *r[3] = {reference, reference + w, reference + 2 * w};
        const float *d[3] = {distorted, distorted + w, distorted + 2 * w};
        ss_xyb_apart(r, w, a);
        ss_xyb_apart(d, w, b);
    }
    float *kept = kept_row(l->kept, l, l->received, 2), *rows = l->block;
    memcpy(kept, a[l->plane], w * sizeof(float));
    memcpy(kept + w, b[l->plane], w * sizeof(float));
    memcpy(rows, kept, 2 * w * sizeof(float));
    ss_multiply(kept, kept, rows + 2 * w, w);
    ss_multiply(kept + w, kept + w, rows + 3 * w, w);
    ss_multiply(kept, kept + w, rows + 4 * w, w);
    ss_blur_rows(rows, kept_row(l->blurred, l, l->received, quantities), l->row_space, l->width, quantities);
}

/* Keeps a row of both pictures as the halving reads a pair of rows: interleaved rows one
 * after the other, planes apart each with its two rows together. */
static void keep_for_halving(level *l, int which, const float *reference, const float *distorted)
{
    const size_t w = (size_t)l->width;
    const float *rows[2] = {reference, distorted};
    for (int p = 0; p < 2; ++p) {
        float *picture = l->pair + 6 * w * (size_t)p;
        if (l->step == 3) {
            memcpy(picture + 3 * w * (size_t)which, rows[p], 3 * w * sizeof(float));
            continue;
        }
        for (int c = 0; c < 3; ++c)
            memcpy(picture + 2 * w * (size_t)c + w * (size_t)which, rows[p] + w * (size_t)c, w * sizeof(float));
    }
}

static void feed(level *l, const float *reference, const float *distorted);

/* The kept pair (or the last row alone) halved into the next scale's row. */
static void halve(level *l, int rows)
{
    const size_t w = (size_t)l->width, half = (size_t)(l->width + 1) / 2;
    for (int p = 0; p < 2; ++p)
        for (int c = 0; c < 3; ++c) {
            float *out = l->halved + half * (size_t)(3 * p + c);
            if (l->step == 3)
                ss_downsample_interleaved(l->pair + 6 * w * (size_t)p + (size_t)c, l->width, rows, out);
            else
                ss_downsample_apart(l->pair + 6 * w * (size_t)p + 2 * w * (size_t)c, l->width, rows, out);
        }
    feed(l->next, l->halved, l->halved + 3 * half);
}

static void feed(level *l, const float *reference, const float *distorted)
{
    if (l->next) {
        keep_for_halving(l, l->received % 2, reference, distorted);
        if (l->received % 2)
            halve(l, 2);
    }
    blur_along(l, reference, distorted);
    step_down(l, l->received - l->reach + 1);
    ++l->received;
}

/* The steps whose lower row lies beyond the picture, at this scale and the smaller ones. */
static void finish(level *l)
{
    for (int n = l->received - l->reach + 1; n < l->height; ++n)
        step_down(l, n);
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
    float *bands;       /* per band at once: the picture as it is, then at the scale */
    size_t band_floats; /* of one picture's band */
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

static int render_band(ss_handle *handle, int index, ss_worker *worker, void *context)
{
    const whole *w = context;
    const band b = band_at(w, w->first_band + index);
    const ss_tile region = {0, b.from, w->width, b.to - b.from};
    float *pictures = w->bands + 2 * w->band_floats * (size_t)index;
    return ss_render_tile(handle, &region, pictures, 0, &worker->render_space) &&
           ss_render_tile(handle, &region, pictures + w->band_floats, w->scale, &worker->render_space);
}

static int measure_plane(ss_handle *handle, int which, ss_worker *worker, void *context)
{
    (void)handle;
    (void)worker;
    const whole *w = context;
    const size_t row = 3 * (size_t)w->width;
    for (int index = 0; index < w->bands_now; ++index) {
        const band b = band_at(w, w->first_band + index);
        const float *pictures = w->bands + 2 * w->band_floats * (size_t)index;
        for (int y = b.top; y < b.last; ++y)
            feed(w->planes[which], pictures + row * (size_t)(y - b.from),
                 pictures + w->band_floats + row * (size_t)(y - b.from));
    }
    return 1;
}

static int finish_plane(ss_handle *handle, int which, ss_worker *worker, void *context)
{
    (void)handle;
    (void)worker;
    finish(((whole *)context)->planes[which]);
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
               8 * handle->decompressor.max_v_samp_factor, {NULL, NULL, NULL}, NULL, 0, 0, 0};
    if (w.width < 8 || w.height < 8)
        return 100;
    w.band_floats = 3 * (size_t)w.width * (size_t)(band_rows + 2 * w.mcu_height);
    w.bands = malloc(2 * w.band_floats * bands_at_once * sizeof(float));
    int made = w.bands != NULL;
    for (int c = 0; c < 3; ++c)
        made = made && (w.planes[c] = make_levels(c, w.width, w.height, 3, 0)) != NULL;
    const double score = made && measure(handle, &w) ? score_planes(w.planes) : -1;
    for (int c = 0; c < 3; ++c)
        free_levels(w.planes[c]);
    free(w.bands);
    return score;
}
