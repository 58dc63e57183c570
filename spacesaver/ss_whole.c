/* The score of the whole picture at a scale, which the sample tiles can't promise alone:
 * the metric's blur runs its recursion in single precision along every row and column,
 * its rounding builds up over the length of a camera picture, and the SSIM term counts
 * that noise only as loss. A large picture of a fine even texture (wood grain) scores
 * several points below every tile cut from it.
 *
 * The picture is rendered a few bands of rows at a time, the bands on threads of their
 * own, each band halved there down every scale of the metric's pyramid and turned to XYB
 * once. Each scale of each plane of XYB then takes its rows as they come, on a thread of
 * its own (the smaller scales of a plane together): a row is blurred along and stepped
 * down the columns' recursion once the rows below it that the recursion adds have
 * arrived. While one set of bands is measured the next is rendered. A camera-sized
 * picture so needs about a hundred megabytes where the metric over whole planes needs
 * over eighty bytes a pixel, and the figures are those of ss_ssimulacra2_rgb on the two
 * decoded pictures. */
#include "spacesaver/ss_internal.h"

#include <stdlib.h>
#include <string.h>

/* Rows blurred for a plane, in the order the terms take them: both pictures, their
 * squares and their product. */
enum { quantities = 5 };
/* Picture rows per band, and bands rendered at once: the renderer upsamples chroma within
 * what it renders, a decoder across rows, so each band's rows are rendered as part of a
 * region an MCU row taller above and below them. A band's rows halve evenly down to the
 * last scale, so a band holds whole rows of every scale and only the picture's last band
 * has an odd row to repeat, as the metric repeats it. */
enum { band_rows = 64, bands_at_once = 4 };
_Static_assert(band_rows % (1 << (ss_metric_scales - 1)) == 0, "a band's rows must halve evenly to the last scale");

/* One scale of one plane's comparison, fed a row of both pictures at a time. */
typedef struct level {
    int width, height, received;
    int reach, ring; /* the blur's reach; rows kept, the recursion's span and the newest */
    float *kept;     /* per kept row: its quantities, before their blur */
    float *blurred;  /* per kept row: its quantities, blurred along */
    float *state;    /* each quantity's column recursion */
    float *zeros;    /* the rows beyond the picture */
    float *columns;  /* the quantities' row the columns' step gives */
    float *row_space;
    double sums[6][ss_sum_lanes];
} level;

static size_t row_floats(const level *l, size_t rows)
{
    return rows * (size_t)l->width;
}

static void lay_out(level *l)
{
    l->blurred = l->kept + row_floats(l, quantities * (size_t)l->ring);
    l->state = l->blurred + row_floats(l, quantities * (size_t)l->ring);
    l->zeros = l->state + row_floats(l, quantities * ss_blur_state_rows);
    l->columns = l->zeros + row_floats(l, 1);
    l->row_space = l->columns + row_floats(l, quantities);
}

/* A width x height scale of one plane's comparison; 0 when out of memory. */
static int make_level(level *l, int width, int height)
{
    *l = (level){.width = width, .height = height, .reach = ss_blur_reach()};
    l->ring = 2 * l->reach + 1;
    const size_t rows = 2 * quantities * (size_t)l->ring +
                        quantities * ss_blur_state_rows + 1 + quantities;
    l->kept = calloc(row_floats(l, rows) + ss_blur_rows_space(width), sizeof(float));
    if (!l->kept)
        return 0;
    lay_out(l);
    return 1;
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
    const float *pictures = kept_row(l->kept, l, n, quantities), *blur = l->columns;
    ss_terms_add(pictures, pictures + l->width, blur, blur + l->width, blur + row_floats(l, 2), blur + row_floats(l, 3),
                 blur + row_floats(l, 4), (size_t)l->width, l->sums);
}

/* A row of the plane of both pictures: kept with their squares and their product, all
 * five blurred along, then the columns' step it completes. */
static void take_row(level *l, const float *reference, const float *distorted)
{
    const size_t w = (size_t)l->width;
    float *kept = kept_row(l->kept, l, l->received, quantities);
    memcpy(kept, reference, w * sizeof(float));
    memcpy(kept + w, distorted, w * sizeof(float));
    ss_multiply(kept, kept, kept + 2 * w, w);
    ss_multiply(kept + w, kept + w, kept + 3 * w, w);
    ss_multiply(kept, kept + w, kept + 4 * w, w);
    ss_blur_rows(kept, kept_row(l->blurred, l, l->received, quantities), l->row_space, l->width, quantities);
    step_down(l, l->received - l->reach + 1);
    ++l->received;
}

/* The steps whose lower row lies beyond the picture. */
static void finish_steps(level *l)
{
    for (int n = l->received - l->reach + 1; n < l->height; ++n)
        step_down(l, n);
}

/* Sets of bands in memory: one measured while the next is rendered. */
enum { band_sets = 2 };

/* What the threads share: the handle, each plane's scales, and the bands being rendered
 * and measured. */
typedef struct whole {
    double scale;
    int width, height, mcu_height;
    /* The metric's scales, as ss_ssimulacra2_within measures them: a scale is halved
     * while it is at least 8 pixels each way. */
    int scales, widths[ss_metric_scales], heights[ss_metric_scales];
    level levels[3][ss_metric_scales];
    /* Per band in memory, per scale: the band's rows of the picture as it is, then of the
     * picture at the scale, in XYB, each row's three planes in its place. */
    float *bands;
    size_t band_floats, scale_offsets[ss_metric_scales];
    /* Linear RGB of the smaller scales of one band's picture, three planes each. */
    size_t smaller_floats, smaller_offsets[ss_metric_scales];
    int band_count, measuring, rendering; /* the sets' first bands; -1 for none */
} whole;

/* Band `band`'s own rows `top` to `last`, rendered as part of the rows `from` to `to`. */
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

/* The band's rows at `scale`: each scale's rows are the one before's halved, the odd last
 * one alone. */
static int rows_at(const band *b, int scale)
{
    int rows = b->last - b->top;
    for (int s = 0; s < scale; ++s)
        rows = (rows + 1) / 2;
    return rows;
}

static float *band_memory(const whole *w, int index)
{
    return w->bands + w->band_floats * (size_t)(index % (band_sets * bands_at_once));
}

/* Row `row` of picture `picture` (0 as it is, 1 at the scale) of a band at `scale`: three
 * rows, one per plane. */
static float *band_row(const whole *w, float *memory, const band *b, int scale, int picture, int row)
{
    const size_t width = (size_t)w->widths[scale];
    return memory + w->scale_offsets[scale] + 3 * width * ((size_t)picture * (size_t)rows_at(b, scale) + (size_t)row);
}

/* A rendered picture's rows in linear RGB, interleaved, turned to XYB in place. */
static int turn_interleaved(float *rows, int count, int width, ss_floats *scratch)
{
    const size_t row = 3 * (size_t)width;
    float *xyb = ss_floats_reserve(scratch, row);
    if (!xyb)
        return 0;
    for (int y = 0; y < count; ++y, rows += row) {
        float *planes[3] = {xyb, xyb + width, xyb + 2 * (size_t)width};
        ss_xyb_interleaved(rows, (size_t)width, planes);
        memcpy(rows, xyb, row * sizeof(float));
    }
    return 1;
}

/* One picture of a band: rendered, halved down the smaller scales and turned to XYB at
 * each. */
static int band_picture(ss_handle *handle, const whole *w, float *memory, const band *b, int picture,
                        ss_worker *worker)
{
    const ss_tile region = {0, b->from, w->width, b->to - b->from};
    float *first = band_row(w, memory, b, 0, picture, 0);
    if (!ss_render_rows(handle, &region, b->top - b->from, b->last - b->top, first, picture ? w->scale : 0,
                        &worker->render_space))
        return 0;
    float *smaller = ss_floats_reserve(&worker->metric_space, w->smaller_floats);
    if (!smaller)
        return 0;
    for (int s = 1; s < w->scales; ++s) {
        const size_t plane_floats = (size_t)w->widths[s] * (size_t)rows_at(b, s);
        const size_t above = (size_t)w->widths[s - 1] * (size_t)rows_at(b, s - 1);
        for (int c = 0; c < 3; ++c) {
            float *out = smaller + w->smaller_offsets[s] + plane_floats * (size_t)c;
            if (s == 1)
                ss_downsample_interleaved(first + c, w->width, rows_at(b, 0), out);
            else
                ss_downsample_apart(smaller + w->smaller_offsets[s - 1] + above * (size_t)c, w->widths[s - 1],
                                    rows_at(b, s - 1), out);
        }
        for (int r = 0; r < rows_at(b, s); ++r) {
            const size_t at = w->smaller_offsets[s] + (size_t)r * (size_t)w->widths[s];
            const float *linear[3] = {smaller + at, smaller + at + plane_floats, smaller + at + 2 * plane_floats};
            float *row = band_row(w, memory, b, s, picture, r);
            float *planes[3] = {row, row + w->widths[s], row + 2 * (size_t)w->widths[s]};
            ss_xyb_apart(linear, (size_t)w->widths[s], planes);
        }
    }
    return turn_interleaved(first, rows_at(b, 0), w->width, &worker->rendering);
}

static int render_band(ss_handle *handle, const whole *w, int index, ss_worker *worker)
{
    const band b = band_at(w, index);
    float *memory = band_memory(w, index);
    return band_picture(handle, w, memory, &b, 0, worker) && band_picture(handle, w, memory, &b, 1, worker);
}

static int bands_from(const whole *w, int first)
{
    if (first < 0)
        return 0;
    return w->band_count - first < bands_at_once ? w->band_count - first : bands_at_once;
}

/* The measured set's rows of plane `which`, at the scales `from` to `to`. */
static void measure_scales(whole *w, int which, int from, int to)
{
    for (int index = w->measuring; index < w->measuring + bands_from(w, w->measuring); ++index) {
        const band b = band_at(w, index);
        float *memory = band_memory(w, index);
        for (int s = from; s < to; ++s) {
            const size_t at = (size_t)which * (size_t)w->widths[s];
            for (int r = 0; r < rows_at(&b, s); ++r)
                take_row(&w->levels[which][s], band_row(w, memory, &b, s, 0, r) + at, band_row(w, memory, &b, s, 1, r) + at);
        }
    }
}

/* One piece of a round: the first scale of each plane (the largest pieces, first), the
 * bands of the next set, then the smaller scales of each plane. */
static int round_piece(ss_handle *handle, int index, ss_worker *worker, void *context)
{
    whole *w = context;
    const int planes = w->measuring >= 0 ? 3 : 0, rendered = bands_from(w, w->rendering);
    if (index < planes)
        measure_scales(w, index, 0, 1);
    else if (index < planes + rendered)
        return render_band(handle, w, w->rendering + index - planes, worker);
    else
        measure_scales(w, index - planes - rendered, 1, w->scales);
    return 1;
}

/* Round k renders set k and measures set k - 1. */
static int measure(ss_handle *handle, whole *w)
{
    for (int first = 0; first < w->band_count + bands_at_once; first += bands_at_once) {
        w->rendering = first < w->band_count ? first : -1;
        w->measuring = first >= bands_at_once ? first - bands_at_once : -1;
        const int measured = w->measuring >= 0 ? 6 : 0;
        if (!ss_each(handle, measured + bands_from(w, w->rendering), round_piece, w))
            return 0;
    }
    return 1;
}

static double score_levels(whole *w)
{
    ss_averages measured[ss_metric_scales][3];
    for (int c = 0; c < 3; ++c)
        for (int s = 0; s < w->scales; ++s) {
            level *l = &w->levels[c][s];
            finish_steps(l);
            ss_terms_average((const double(*)[ss_sum_lanes])l->sums, (size_t)l->width * (size_t)l->height,
                             &measured[s][c]);
        }
    return ss_metric_score((const ss_averages(*)[3])measured, w->scales);
}

/* The pyramid's sizes and the bands' layout. */
static void plan(whole *w)
{
    int width = w->width, height = w->height;
    while (w->scales < ss_metric_scales) {
        w->widths[w->scales] = width;
        w->heights[w->scales] = height;
        ++w->scales;
        if (width < 8 || height < 8)
            break;
        width = (width + 1) / 2;
        height = (height + 1) / 2;
    }
    const band full = {0, 0, 0, band_rows};
    for (int s = 0; s < w->scales; ++s) {
        const size_t plane_floats = (size_t)w->widths[s] * (size_t)rows_at(&full, s);
        w->scale_offsets[s] = w->band_floats;
        w->band_floats += 6 * plane_floats;
        w->smaller_offsets[s] = w->smaller_floats;
        if (s > 0)
            w->smaller_floats += 3 * plane_floats;
    }
    w->band_count = (w->height + band_rows - 1) / band_rows;
}

double ss_whole_score(ss_handle *handle, double scale)
{
    ss_blur_init_once();
    whole w;
    memset(&w, 0, sizeof w);
    w.scale = scale;
    w.width = (int)handle->decompressor.image_width;
    w.height = (int)handle->decompressor.image_height;
    w.mcu_height = 8 * handle->decompressor.max_v_samp_factor;
    if (w.width < 8 || w.height < 8)
        return 100;
    plan(&w);
    w.bands = malloc(w.band_floats * band_sets * bands_at_once * sizeof(float));
    int made = w.bands != NULL;
    for (int c = 0; c < 3; ++c)
        for (int s = 0; s < w.scales; ++s)
            made = made && make_level(&w.levels[c][s], w.widths[s], w.heights[s]);
    const double score = made && measure(handle, &w) ? score_levels(&w) : -1;
    for (int c = 0; c < 3; ++c)
        for (int s = 0; s < w.scales; ++s)
            free(w.levels[c][s].kept);
    free(w.bands);
    return score;
}
