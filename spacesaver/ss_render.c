/* Turning a tile's coefficients into linear-light RGB, as the file requantised at a scale
 * would decode: dequantise, inverse DCT, upsample the chroma within the tile, convert. */
#include "spacesaver/ss_internal.h"

#include <math.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>

static float idct_basis[8][8];
/* The same basis by frequency: a frequency's eight outputs lie side by side. */
static float idct_basis_by_frequency[8][8];
static float srgb_to_linear[256];
static pthread_once_t tables_once = PTHREAD_ONCE_INIT;

static void init_tables(void)
{
    for (int x = 0; x < 8; ++x)
        for (int u = 0; u < 8; ++u)
            idct_basis[x][u] = idct_basis_by_frequency[u][x] =
                u == 0 ? 0.35355338f : (float)(0.5 * cos((2 * x + 1) * u * acos(-1.0) / 16));
    for (int i = 0; i < 256; ++i) {
        const double v = i / 255.0;
        srgb_to_linear[i] = (float)(v <= 0.04045 ? v / 12.92 : pow((v + 0.055) / 1.055, 2.4));
    }
}

void ss_init_tables_once(void)
{
    pthread_once(&tables_once, init_tables);
}

/* A sample as a decoder hands it on: a whole level from 0 to 255, the nearest, halves
 * rounded up. The requantised and the original picture round differently, and in smooth
 * areas that difference is much of what a viewer's decoded pixels show; unrounded samples
 * scored two or three points higher than the decoded pictures. Clamped first, so the
 * rounding only meets levels: arithmetic the compiler turns into a few vector
 * instructions (the comparisons' order is that of the processor's minimum and maximum),
 * where roundf is a library call per sample. Adding and taking away 2^23 rounds a level
 * to the nearest whole number, halves to the even one, with no conversion to an integer
 * that a build with AVX2 would turn into a call of truncf and a branch per sample; a half
 * rounded down is then moved up. */
static float decoded_level(float value)
{
    const float above = value > 0 ? value : 0;
    const float level = above < 255 ? above : 255;
    const float nearest = (level + 8388608.0f) - 8388608.0f;
    return nearest + (level - nearest == 0.5f ? 1.0f : 0.0f);
}

/* One block: two 8-point passes over the basis, each across the eight outputs at once,
 * plus the level shift. Most of a photograph's coefficients are zero, and so are whole
 * rows of most blocks: their terms are left out. Each sum still adds its other terms in
 * the order of a full pass, and a zero term adds nothing (no basis value is zero), so
 * every sample is what the full passes give. `used` has a bit for each row of `in`
 * holding a coefficient other than zero. */
SS_WIDE static void inverse_dct(const float in[DCTSIZE2], unsigned used, float *plane, size_t stride)
{
    float rows[8][8];
    int row_of[8], count = 0;
    for (int v = 0; v < 8; ++v) {
        if (!(used >> v & 1))
            continue;
        float *row = rows[count];
        for (int x = 0; x < 8; ++x)
            row[x] = 0;
        for (int u = 0; u < 8; ++u) {
            const float coefficient = in[v * 8 + u];
            if (coefficient == 0)
                continue;
            for (int x = 0; x < 8; ++x)
                row[x] += idct_basis_by_frequency[u][x] * coefficient;
        }
        row_of[count++] = v;
    }
    float sums[DCTSIZE2] = {0};
    for (int y = 0; y < 8; ++y)
        for (int i = 0; i < count; ++i)
            for (int x = 0; x < 8; ++x)
                sums[8 * y + x] += idct_basis[y][row_of[i]] * rows[i][x];
    /* Over the whole block at once, which runs as vector code where a row of eight
     * didn't. */
    for (int k = 0; k < DCTSIZE2; ++k)
        sums[k] = decoded_level(sums[k] + 128);
    for (int y = 0; y < 8; ++y)
        memcpy(plane + (size_t)y * stride, sums + 8 * y, 8 * sizeof(float));
}

/* A block's coefficients as the file at the scale holds them, dequantised; the bits of
 * its rows that hold any but zeros. The rows of zeros, most of a photograph's, are found
 * eight coefficients at a time and left unwritten: the transform doesn't read them. */
SS_WIDE static unsigned dequantised(const JCOEF *stored, const uint16_t source[DCTSIZE2],
                                    const uint16_t table[DCTSIZE2], float block[DCTSIZE2])
{
    unsigned used = 0;
    for (int v = 0; v < 8; ++v) {
        uint64_t halves[2];
        memcpy(halves, stored + 8 * v, sizeof halves);
        if ((halves[0] | halves[1]) == 0)
            continue;
        unsigned any = 0;
        for (int k = 8 * v; k < 8 * v + 8; ++k) {
            const JCOEF kept = ss_requantised(stored[k], source[k], table[k]);
            block[k] = (float)table[k] * (float)kept;
            any |= kept != 0;
        }
        used |= any << v;
    }
    return used;
}

typedef struct plane {
    float *samples;
    int width, height;   /* the tile's own samples in this component */
    size_t stride;
    int across, down;    /* upsampling factors */
    int first, last;     /* the rows the tile's rows being rendered take */
} plane;

static int clamp(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

/* Sample `at` of an axis upsampled by `factor`: the near sample, blended with its other
 * neighbour when the factor is 2; both stay inside the tile's own samples. */
static void neighbours(int at, int factor, int count, int *near, int *far, float *near_weight)
{
    *near = clamp(at / factor, 0, count - 1);
    *far = *near;
    *near_weight = 1;
    if (factor == 2) {
        *far = clamp(at % 2 == 0 ? *near - 1 : *near + 1, 0, count - 1);
        *near_weight = 0.75f;
    }
}

/* The component's size and place in the tile, and the rows of it that the tile's rows
 * `first` to `last` take: near the tile's edge a row's neighbours are clamped, so they are
 * asked of each row. */
static void lay_out_component(const struct jpeg_decompress_struct *info, int index, const ss_tile *tile, int first,
                              int last, plane *out)
{
    const jpeg_component_info *component = &info->comp_info[index];
    const int hc = component->h_samp_factor, vc = component->v_samp_factor;
    out->width = tile->width * hc / info->max_h_samp_factor;
    out->height = tile->height * vc / info->max_v_samp_factor;
    out->across = info->max_h_samp_factor / hc;
    out->down = info->max_v_samp_factor / vc;
    out->stride = (size_t)(out->width + 7) / 8 * 8;
    out->first = out->height - 1;
    out->last = 0;
    for (int r = first; r <= last; ++r) {
        int near, far;
        float weight;
        neighbours(r, out->down, out->height, &near, &far, &weight);
        const int lower = near < far ? near : far, higher = near > far ? near : far;
        out->first = lower < out->first ? lower : out->first;
        out->last = higher > out->last ? higher : out->last;
    }
}

/* The component's blocks holding its rows from `first` to `last`, each block dequantised
 * at the scale's table. */
static void render_component(ss_handle *handle, int index, const ss_tile *tile, double scale, plane *out)
{
    const struct jpeg_decompress_struct *info = &handle->decompressor;
    const jpeg_component_info *component = &info->comp_info[index];
    const int cx = tile->x * component->h_samp_factor / info->max_h_samp_factor;
    const int cy = tile->y * component->v_samp_factor / info->max_v_samp_factor;
    const int first_column = cx / 8, first_row = cy / 8, columns = (out->width + 7) / 8;
    uint16_t table[DCTSIZE2];
    const uint16_t *source = handle->source_tables[index];
    ss_tables_for(source, ss_base_for(info, handle->base_tables, index), scale, table);
    float block[DCTSIZE2];
    for (int row = out->first / 8; row <= out->last / 8; ++row) {
        const JBLOCKROW blocks = handle->block_rows[index][first_row + row];
        for (int column = 0; column < columns; ++column) {
            const unsigned used = dequantised(blocks[first_column + column], source, table, block);
            inverse_dct(block, used, out->samples + (size_t)row * 8 * out->stride + (size_t)column * 8, out->stride);
        }
    }
}

/* One row of a component's samples blended across to the tile's width: `near` and `far`
 * the columns each pixel takes, `weight` the near one's share. */
SS_WIDE static void blend_across(const float *restrict samples, const int *restrict near, const int *restrict far,
                                 const float *restrict weight, int width, float *restrict out)
{
    for (int c = 0; c < width; ++c)
        out[c] = weight[c] * samples[near[c]] + (1 - weight[c]) * samples[far[c]];
}

/* Row `r` of a component at the tile's size, each pixel a decoded level. `across` holds
 * the blend of every one of the component's rows. A component at the tile's size (the
 * luma of every camera JPEG) is its own samples: a blend with weight 1 of a level is the
 * level. */
SS_WIDE static const float *upsampled_row(const plane *p, const float *across, int r, int width, float *restrict out)
{
    if (p->across == 1 && p->down == 1)
        return p->samples + (size_t)r * p->stride;
    int near_row, far_row;
    float row_weight;
    neighbours(r, p->down, p->height, &near_row, &far_row, &row_weight);
    const float *restrict top = across + (size_t)near_row * (size_t)width;
    const float *restrict bottom = across + (size_t)far_row * (size_t)width;
    for (int c = 0; c < width; ++c)
        out[c] = decoded_level(row_weight * top[c] + (1 - row_weight) * bottom[c]);
    return out;
}

/* Floats of space a tile of this size renders in: every component's blocks, their rows
 * blended across, the columns each pixel takes, three rows of levels, three rows of
 * sRGB levels. */
static size_t space_for(const ss_tile *tile)
{
    const size_t padded = ((size_t)tile->width + 7) / 8 * 8 * (((size_t)tile->height + 7) / 8 * 8);
    const size_t width = (size_t)tile->width, height = (size_t)tile->height;
    return 3 * padded + 3 * width * height + 3 * width + 3 * width + 3 * width;
}

/* Row `r` of the tile as decoded sRGB levels, from every component's rows blended across
 * (`blended`, `plane_floats` apart), working in three rows of `upsampled`. */
SS_WIDE static void row_levels(const plane planes[3], int components, const float *blended, size_t plane_floats,
                               int r, int width, float *upsampled, int *red, int *green, int *blue)
{
    const float *y = upsampled_row(&planes[0], blended, r, width, upsampled);
    if (components == 1) {
        for (int c = 0; c < width; ++c)
            red[c] = green[c] = blue[c] = (int)y[c];
        return;
    }
    const float *cb = upsampled_row(&planes[1], blended + plane_floats, r, width, upsampled + width);
    const float *cr = upsampled_row(&planes[2], blended + 2 * plane_floats, r, width, upsampled + 2 * (size_t)width);
    for (int c = 0; c < width; ++c) {
        const float shifted_cb = cb[c] - 128, shifted_cr = cr[c] - 128;
        red[c] = (int)decoded_level(y[c] + 1.402f * shifted_cr);
        green[c] = (int)decoded_level(y[c] - 0.344136f * shifted_cb - 0.714136f * shifted_cr);
        blue[c] = (int)decoded_level(y[c] + 1.772f * shifted_cb);
    }
}

/* A row's levels, three bytes a pixel, as ss_linear_of_levels takes them. */
SS_WIDE static void keep_levels(const int *red, const int *green, const int *blue, int width, unsigned char *out)
{
    for (int c = 0; c < width; ++c) {
        out[3 * c] = (unsigned char)red[c];
        out[3 * c + 1] = (unsigned char)green[c];
        out[3 * c + 2] = (unsigned char)blue[c];
    }
}

/* A row's levels in linear light, interleaved. */
SS_WIDE static void linear_row(const int *red, const int *green, const int *blue, int width, float *out)
{
    for (int c = 0; c < width; ++c) {
        out[3 * c] = srgb_to_linear[red[c]];
        out[3 * c + 1] = srgb_to_linear[green[c]];
        out[3 * c + 2] = srgb_to_linear[blue[c]];
    }
}

SS_WIDE void ss_linear_of_levels(const unsigned char *levels, size_t count, float *out)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = srgb_to_linear[levels[i]];
}
SS_CLONES_CALLABLE_AS(ss_linear_of_levels)

int ss_render_tile(ss_handle *handle, const ss_tile *tile, float *out, double scale, ss_floats *space)
{
    return ss_render_rows(handle, tile, 0, tile->height, out, NULL, scale, space);
}

int ss_render_rows(ss_handle *handle, const ss_tile *tile, int first, int count, float *out, unsigned char *levels,
                   double scale, ss_floats *space)
{
    float *memory = ss_floats_reserve(space, space_for(tile));
    if (!memory)
        return 0;
    const int components = handle->decompressor.num_components, width = tile->width;
    const size_t padded = ((size_t)tile->width + 7) / 8 * 8 * (((size_t)tile->height + 7) / 8 * 8);
    float *blended = memory + 3 * padded, *upsampled = blended + 3 * (size_t)width * (size_t)tile->height;
    int *near = (int *)(upsampled + 3 * (size_t)width), *far = near + width;
    float *weight = (float *)(far + width);
    plane planes[3];
    for (int i = 0; i < components; ++i) {
        planes[i].samples = memory + (size_t)i * padded;
        lay_out_component(&handle->decompressor, i, tile, first, first + count - 1, &planes[i]);
        render_component(handle, i, tile, scale, &planes[i]);
        if (planes[i].across == 1 && planes[i].down == 1)
            continue;
        for (int c = 0; c < width; ++c)
            neighbours(c, planes[i].across, planes[i].width, &near[c], &far[c], &weight[c]);
        float *rows = blended + (size_t)i * (size_t)width * (size_t)tile->height;
        for (int r = planes[i].first; r <= planes[i].last; ++r)
            blend_across(planes[i].samples + (size_t)r * planes[i].stride, near, far, weight, width,
                         rows + (size_t)r * (size_t)width);
    }
    int *red = (int *)(weight + width), *green = red + width, *blue = green + width;
    for (int r = first; r < first + count; ++r) {
        float *pixel = out + 3 * (size_t)(r - first) * (size_t)width;
        row_levels(planes, components, blended, (size_t)width * (size_t)tile->height, r, width, upsampled, red, green,
                   blue);
        if (levels)
            keep_levels(red, green, blue, width, levels + 3 * (size_t)(r - first) * (size_t)width);
        linear_row(red, green, blue, width, pixel);
    }
    return 1;
}
