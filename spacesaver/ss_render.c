/* Turning a tile's coefficients into linear-light RGB, as the file requantised at a scale
 * would decode: dequantise, inverse DCT, upsample the chroma within the tile, convert. */
#include "spacesaver/ss_internal.h"

#include <math.h>
#include <pthread.h>
#include <stdlib.h>

static float idct_basis[8][8];
static float srgb_to_linear[256];
static pthread_once_t tables_once = PTHREAD_ONCE_INIT;

static void init_tables(void)
{
    for (int x = 0; x < 8; ++x)
        for (int u = 0; u < 8; ++u)
            idct_basis[x][u] = u == 0 ? 0.35355338f : (float)(0.5 * cos((2 * x + 1) * u * acos(-1.0) / 16));
    for (int i = 0; i < 256; ++i) {
        const double v = i / 255.0;
        srgb_to_linear[i] = (float)(v <= 0.04045 ? v / 12.92 : pow((v + 0.055) / 1.055, 2.4));
    }
}

void ss_init_tables_once(void)
{
    pthread_once(&tables_once, init_tables);
}

/* A sample as a decoder hands it on: a whole level from 0 to 255. The requantised and the
 * original picture round differently, and in smooth areas that difference is much of what
 * a viewer's decoded pixels show; unrounded samples scored two or three points higher
 * than the decoded pictures. */
static float decoded_level(float value)
{
    const float level = roundf(value);
    return level < 0 ? 0 : level > 255 ? 255 : level;
}

/* One block: two 8-point passes over the basis, plus the level shift. */
static void inverse_dct(const float in[DCTSIZE2], float *plane, size_t stride)
{
    float rows[8][8];
    for (int v = 0; v < 8; ++v)
        for (int x = 0; x < 8; ++x) {
            float sum = 0;
            for (int u = 0; u < 8; ++u)
                sum += idct_basis[x][u] * in[v * 8 + u];
            rows[v][x] = sum;
        }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            float sum = 0;
            for (int v = 0; v < 8; ++v)
                sum += idct_basis[y][v] * rows[v][x];
            plane[(size_t)y * stride + (size_t)x] = decoded_level(sum + 128);
        }
}

typedef struct plane {
    float *samples;
    int width, height;   /* the tile's own samples in this component */
    size_t stride;
    int across, down;    /* upsampling factors */
} plane;

static int render_component(ss_handle *handle, int index, const ss_tile *tile, double scale, plane *out)
{
    struct jpeg_decompress_struct *info = &handle->decompressor;
    const jpeg_component_info *component = &info->comp_info[index];
    const int hc = component->h_samp_factor, vc = component->v_samp_factor;
    const int cx = tile->x * hc / info->max_h_samp_factor, cy = tile->y * vc / info->max_v_samp_factor;
    out->width = tile->width * hc / info->max_h_samp_factor;
    out->height = tile->height * vc / info->max_v_samp_factor;
    out->across = info->max_h_samp_factor / hc;
    out->down = info->max_v_samp_factor / vc;
    const int first_column = cx / 8, first_row = cy / 8;
    const int columns = (out->width + 7) / 8, rows = (out->height + 7) / 8;
    out->stride = (size_t)columns * 8;
    out->samples = malloc(sizeof(float) * out->stride * (size_t)rows * 8);
    if (!out->samples)
        return 0;
    uint16_t table[DCTSIZE2];
    const uint16_t *source = handle->source_tables[index];
    ss_tables_for(source, ss_base_for(info, handle->base_tables, index), scale, table);
    float block[DCTSIZE2];
    for (int row = 0; row < rows; ++row) {
        JBLOCKARRAY blocks = (*info->mem->access_virt_barray)((j_common_ptr)info, handle->coefficients[index],
                                                              (JDIMENSION)(first_row + row), 1, FALSE);
        for (int column = 0; column < columns; ++column) {
            const JCOEF *stored = blocks[0][first_column + column];
            for (int k = 0; k < DCTSIZE2; ++k)
                block[k] = (float)table[k] * (float)ss_requantised(stored[k], source[k], table[k]);
            inverse_dct(block, out->samples + (size_t)row * 8 * out->stride + (size_t)column * 8, out->stride);
        }
    }
    return 1;
}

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

static float sample(const plane *p, int r, int c)
{
    int near_row, far_row, near_column, far_column;
    float row_weight, column_weight;
    neighbours(r, p->down, p->height, &near_row, &far_row, &row_weight);
    neighbours(c, p->across, p->width, &near_column, &far_column, &column_weight);
    const float *near = p->samples + (size_t)near_row * p->stride, *far = p->samples + (size_t)far_row * p->stride;
    const float top = column_weight * near[near_column] + (1 - column_weight) * near[far_column];
    const float bottom = column_weight * far[near_column] + (1 - column_weight) * far[far_column];
    return decoded_level(row_weight * top + (1 - row_weight) * bottom);
}

static float linear(float value)
{
    const long level = lroundf(value);
    return srgb_to_linear[level < 0 ? 0 : level > 255 ? 255 : level];
}

int ss_render_tile(ss_handle *handle, const ss_tile *tile, float *out, double scale)
{
    const int components = handle->decompressor.num_components;
    plane planes[3] = {{0}};
    int ready = 1;
    for (int i = 0; i < components && ready; ++i)
        ready = render_component(handle, i, tile, scale, &planes[i]);
    for (int r = 0; ready && r < tile->height; ++r)
        for (int c = 0; c < tile->width; ++c) {
            float *pixel = out + 3 * ((size_t)r * (size_t)tile->width + (size_t)c);
            const float y = sample(&planes[0], r, c);
            if (components == 1) {
                pixel[0] = pixel[1] = pixel[2] = linear(y);
                continue;
            }
            const float cb = sample(&planes[1], r, c) - 128, cr = sample(&planes[2], r, c) - 128;
            pixel[0] = linear(y + 1.402f * cr);
            pixel[1] = linear(y - 0.344136f * cb - 0.714136f * cr);
            pixel[2] = linear(y + 1.772f * cb);
        }
    for (int i = 0; i < components; ++i)
        free(planes[i].samples);
    return ready;
}
