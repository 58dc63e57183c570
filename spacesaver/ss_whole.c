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
 * decoded pictures. The picture as it is, the same for every score of a search, is kept
 * from the first in decoded levels, three bytes a pixel: the next scores read it back
 * instead of rendering it again. */
#include "spacesaver/ss_internal.h"

#include <stdlib.h>
#include <string.h>

/* Rows blurred for a plane, in the order the terms take them: both pictures, their
 * squares and their product. The pictures' rows are kept for the terms; the products
 * are made as they are blurred, never written out. */
enum { quantities = 5, pictures = 2 };
/* Picture rows per band, and bands rendered at once: the renderer upsamples chroma within
 * what it renders, a decoder across rows, so each band's rows are rendered as part of a
 * region an MCU row taller above and below them. A band's rows halve evenly down to the
 * last scale, so a band holds whole rows of every scale and only the picture's last band
 * has an odd row to repeat, as the metric repeats it. */
enum { band_rows = 64, bands_at_once = 4 };
_Static_assert(band_rows % (1 << (ss_metric_scales - 1)) == 0, "a band's rows must halve evenly to the last scale");

/* Rows of a plane taken at once: each quantity's rows are blurred along together, a row
 * to a lane of the blur. */
enum { rows_at_once = 8 };
/* Columns of a row stepped down for every quantity before their terms are added: the
 * quantities' outputs stay in the first cache between the two, where rows of a camera
 * picture's width would be written out and read back. Pieces of the terms' own size keep
 * the sums' order. */
enum { step_columns = ss_terms_piece };

/* One scale of one plane's comparison, fed rows of both pictures as they come. */
typedef struct level {
    int width, height, received;
    /* The quantities blurred: all, or where the score weighs no SSIM error the pictures
     * alone, whose blurs are all the other terms take. */
    int blurs;
    int reach, ring; /* the blur's reach; rows kept, the recursion's span and the newest */
    float *kept;     /* per picture, per kept row: room for the picture's row */
    /* Per picture, per kept row: where the row is read, in its band while the band is
     * measured, in `kept` once the band's memory may be rendered over. */
    const float **pictures_at;
    float *blurred;  /* per quantity, per kept row: the quantity blurred along */
    float *state;    /* each quantity's column recursion */
    float *zeros;    /* the rows beyond the picture */
    float *columns;  /* the quantities' piece of a row the columns' step gives */
    float *row_space;
    double sums[6][ss_sum_lanes];
} level;

static size_t row_floats(const level *l, size_t rows)
{
    return rows * (size_t)l->width;
}

static void lay_out(level *l)
{
    l->blurred = l->kept + row_floats(l, pictures * (size_t)l->ring);
    l->state = l->blurred + row_floats(l, quantities * (size_t)l->ring);
    l->zeros = l->state + row_floats(l, quantities * ss_blur_state_rows);
    l->columns = l->zeros + row_floats(l, 1);
    l->row_space = l->columns + quantities * step_columns;
}

/* A width x height scale of one plane's comparison, blurring the first `blurs`
 * quantities; 0 when out of memory. The rows kept are the recursion's span and the rows
 * taken at once, a whole number of such takes, so a take of every row a band brings
 * fills the ring without wrapping. */
static int make_level(level *l, int width, int height, int blurs)
{
    *l = (level){.width = width, .height = height, .blurs = blurs, .reach = ss_blur_reach()};
    l->ring = (2 * l->reach + 2 * rows_at_once - 1) / rows_at_once * rows_at_once;
    const size_t rows = (pictures + quantities) * (size_t)l->ring + quantities * ss_blur_state_rows + 1;
    const size_t floats = row_floats(l, rows) + quantities * step_columns + ss_blur_rows_space(width);
    l->kept = calloc(floats, sizeof(float));
    ss_memory_in_huge_pages(l->kept, floats * sizeof(float));
    l->pictures_at = calloc(pictures * (size_t)l->ring, sizeof *l->pictures_at);
    if (!l->kept || !l->pictures_at)
        return 0;
    lay_out(l);
    return 1;
}

static void free_level(level *l)
{
    free(l->kept);
    free(l->pictures_at);
}

/* Where picture `p`'s row `row` is read. */
static const float **picture_at(const level *l, int p, int row)
{
    return l->pictures_at + (size_t)p * (size_t)l->ring + (size_t)(row % l->ring);
}

/* Quantity `q`'s kept row `row` in `rows` (kept, for a picture, or blurred). */
static float *kept_row(float *rows, const level *l, int q, int row)
{
    return rows + row_floats(l, (size_t)q * (size_t)l->ring + (size_t)(row % l->ring));
}

/* Output row n of the columns' blur of each quantity, a piece at a time, and when it is
 * a row of the picture, its terms. */
static void step_down(level *l, int n)
{
    const int top = n - l->reach - 1, bottom = n + l->reach - 1;
    for (int x = 0; x < l->width; x += step_columns) {
        const int count = l->width - x < step_columns ? l->width - x : step_columns;
        for (int q = 0; q < l->blurs; ++q)
            ss_blur_column_step((top >= 0 ? kept_row(l->blurred, l, q, top) : l->zeros) + x,
                                (bottom < l->height ? kept_row(l->blurred, l, q, bottom) : l->zeros) + x,
                                l->state + row_floats(l, (size_t)q * ss_blur_state_rows) + x, (size_t)l->width,
                                l->columns + (size_t)q * step_columns, count, n);
        if (n < 0)
            continue;
        const float *blur = l->columns;
        const int ssim = l->blurs == quantities;
        ss_terms_add(*picture_at(l, 0, n) + x, *picture_at(l, 1, n) + x, blur, blur + step_columns,
                     ssim ? blur + 2 * step_columns : NULL, ssim ? blur + 3 * step_columns : NULL,
                     ssim ? blur + 4 * step_columns : NULL, (size_t)count, l->sums);
    }
}

/* How many of `available` rows the next take holds: no more than a lane each, and not
 * past the ring's end. */
static int next_take(const level *l, int available)
{
    const int room = l->ring - l->received % l->ring;
    const int most = room < rows_at_once ? room : rows_at_once;
    return available < most ? available : most;
}

/* `count` rows of the plane of both pictures, each `stride` floats after the one before
 * in their band, read there for now: each quantity's rows blurred along together, then
 * the columns' steps they complete. */
static void take_rows(level *l, const float *reference, const float *distorted, size_t stride, int count)
{
    const int first = l->received;
    for (int r = 0; r < count; ++r) {
        *picture_at(l, 0, first + r) = reference + stride * (size_t)r;
        *picture_at(l, 1, first + r) = distorted + stride * (size_t)r;
    }
    const float *factors[quantities][2] = {{reference, NULL}, {distorted, NULL}, {reference, reference},
                                           {distorted, distorted}, {reference, distorted}};
    for (int q = 0; q < l->blurs; ++q) {
        float *blurred = kept_row(l->blurred, l, q, first);
        if (factors[q][1])
            ss_blur_products(factors[q][0], factors[q][1], stride, blurred, l->row_space, l->width, count);
        else
            ss_blur_rows(factors[q][0], stride, blurred, l->row_space, l->width, count);
    }
    for (int r = 0; r < count; ++r)
        step_down(l, first + r - l->reach + 1);
    l->received += count;
}

/* The rows taken whose steps are still to come, copied out of their band before its
 * memory is rendered over. */
static void keep_pending(level *l)
{
    const int first = l->received - l->reach + 1;
    for (int n = first > 0 ? first : 0; n < l->received; ++n)
        for (int p = 0; p < pictures; ++p) {
            /* A set of bands may bring a small scale fewer rows than are pending: those
             * of the set before are kept already. */
            float *kept = kept_row(l->kept, l, p, n);
            if (*picture_at(l, p, n) != kept)
                memcpy(kept, *picture_at(l, p, n), row_floats(l, 1) * sizeof(float));
            *picture_at(l, p, n) = kept;
        }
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

/* A band's rows of a picture in linear RGB, interleaved, turned to XYB into the band's
 * rows of the first scale. */
static void turn_interleaved(const float *rows, const whole *w, float *memory, const band *b, int picture)
{
    const size_t row = 3 * (size_t)w->width;
    for (int y = 0; y < rows_at(b, 0); ++y, rows += row) {
        float *xyb = band_row(w, memory, b, 0, picture, y);
        float *planes[3] = {xyb, xyb + w->width, xyb + 2 * (size_t)w->width};
        ss_xyb_interleaved(rows, (size_t)w->width, planes);
    }
}

/* The band's own rows of a picture in linear RGB, interleaved: the picture as it is read
 * back from the levels the handle keeps, once a score has kept them all. */
static int render_rows(ss_handle *handle, const whole *w, const band *b, int picture, float *out, ss_worker *worker)
{
    const size_t row = 3 * (size_t)w->width;
    unsigned char *levels = !picture && handle->levels ? handle->levels + row * (size_t)b->top : NULL;
    if (levels && handle->kept) {
        ss_linear_of_levels(levels, row * (size_t)(b->last - b->top), out);
        return 1;
    }
    const ss_tile region = {0, b->from, w->width, b->to - b->from};
    return ss_render_rows(handle, &region, b->top - b->from, b->last - b->top, out, levels, picture ? w->scale : 0,
                          &worker->render_space);
}

/* One picture of a band: rendered, halved down the smaller scales and turned to XYB at
 * each into the band's memory; its linear RGB only in the worker's. */
static int band_picture(ss_handle *handle, const whole *w, float *memory, const band *b, int picture,
                        ss_worker *worker)
{
    float *first = ss_floats_reserve(&worker->rendering, 3 * (size_t)w->width * (size_t)rows_at(b, 0));
    float *smaller = ss_floats_reserve(&worker->metric_space, w->smaller_floats);
    if (!first || !smaller || !render_rows(handle, w, b, picture, first, worker))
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
    turn_interleaved(first, w, memory, b, picture);
    return 1;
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
            level *l = &w->levels[which][s];
            const size_t at = (size_t)which * (size_t)w->widths[s], stride = 3 * (size_t)w->widths[s];
            for (int r = 0, count; r < rows_at(&b, s); r += count) {
                count = next_take(l, rows_at(&b, s) - r);
                take_rows(l, band_row(w, memory, &b, s, 0, r) + at, band_row(w, memory, &b, s, 1, r) + at, stride, count);
            }
        }
    }
    for (int s = from; s < to; ++s)
        keep_pending(&w->levels[which][s]);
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
    /* Without the memory to keep the picture as it is, each score renders it again. */
    if (!handle->levels) {
        const size_t level_bytes = 3 * (size_t)w.width * (size_t)w.height;
        handle->levels = malloc(level_bytes);
        ss_memory_in_huge_pages(handle->levels, level_bytes);
    }
    w.bands = ss_floats_reserve(&handle->bands, w.band_floats * band_sets * bands_at_once);
    int made = w.bands != NULL;
    for (int c = 0; c < 3; ++c)
        for (int s = 0; s < w.scales; ++s)
            made = made && make_level(&w.levels[c][s], w.widths[s], w.heights[s],
                                      ss_metric_weighs_ssim(c, s, w.scales) ? quantities : pictures);
    const int measured = made && measure(handle, &w);
    handle->kept = handle->levels && measured;
    const double score = measured ? score_levels(&w) : -1;
    for (int c = 0; c < 3; ++c)
        for (int s = 0; s < w.scales; ++s)
            free_level(&w.levels[c][s]);
    return score;
}

void ss_whole_forget(ss_handle *handle)
{
    free(handle->levels);
    handle->levels = NULL;
    handle->kept = 0;
    ss_floats_free(&handle->bands);
}
