/* What the engine's files share: the handle, the error manager that turns the JPEG
 * library's fatal errors into a jump back to the operation in progress, and the pieces
 * of requantisation and tile rendering. */
#ifndef SS_INTERNAL_H
#define SS_INTERNAL_H

#include "spacesaver/spacesaver.h"

#include <setjmp.h>
#include <stdint.h>
#include <stdio.h>

#include <jpeglib.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { ss_message_size = 200 };

/* Marks a function of the metric's inner loops to be built with fused multiply-adds for
 * the processors that have them: the reference tool runs such code there, and near
 * lossless its scores move by up to a point with that rounding. The AVX2 build's vectors
 * of whole numbers let the cube root's first guess run eight pixels at a time; its
 * arithmetic on floats is that of the plain fused build. */
#if defined(__GNUC__) && defined(__x86_64__)
#define SS_FUSED __attribute__((target_clones("arch=x86-64-v3", "fma", "default")))
#else
#define SS_FUSED
#endif

/* Marks a loop of the rendering or of the metric's bookkeeping to be built for AVX2 too,
 * without fused multiply-adds: the plain build's arithmetic, every value the same, on
 * vectors twice as wide. The decoded levels round at halves, where a fused rounding
 * would move some of them. */
#if defined(__GNUC__) && defined(__x86_64__)
#define SS_WIDE __attribute__((target_clones("avx2", "default")))
#else
#define SS_WIDE
#endif

/* Follows a function marked SS_FUSED or SS_WIDE that other files call. clang before 15
 * names the function that picks a processor's build "NAME.ifunc" only, so a call from
 * another file (a test's, say) finds no NAME; the plain name is made the same function. */
#if defined(__clang__) && __clang_major__ < 15 && defined(__x86_64__)
#define SS_CLONES_CALLABLE_AS(name) \
    __asm__(".globl " #name "\n.type " #name ", @gnu_indirect_function\n.set " #name ", " #name ".ifunc");
#else
#define SS_CLONES_CALLABLE_AS(name)
#endif

typedef struct ss_error {
    struct jpeg_error_mgr pub;
    jmp_buf *recovery;
    char message[ss_message_size];
} ss_error;

/* Asks the kernel to back a fresh block the engine writes whole with huge pages (where
 * transparent huge pages are given to those who ask, as most distributions do): its
 * writers then fault once per 2 MB rather than once per 4 KB, 36 times rather than 18,000
 * for a 72 MB block, and on a virtual machine a fault costs more than writing its page.
 * The bytes are never touched; small blocks are left as they are. */
void ss_memory_in_huge_pages(void *memory, size_t bytes);

/* A block of floats that grows to the most asked of it: working memory kept between
 * calls, so a search doesn't allocate (and the kernel doesn't clear) it on every tile. */
typedef struct ss_floats {
    float *memory;
    size_t count;
} ss_floats;
/* The block with room for `count` floats; null when it can't grow. */
float *ss_floats_reserve(ss_floats *floats, size_t count);
void ss_floats_free(ss_floats *floats);

struct ss_handle {
    struct jpeg_decompress_struct decompressor;
    ss_error error;
    jmp_buf recovery;
    FILE *source;
    jvirt_barray_ptr *coefficients;
    /* Every row of every component's blocks, read straight by the tiles' renderings:
     * the library keeps the whole image in memory, and the pointers let several threads
     * render at once without calling it. */
    JBLOCKROW *block_rows[4];
    uint16_t source_tables[4][DCTSIZE2];
    uint16_t base_tables[2][DCTSIZE2];
    int32_t tile_count;
    ss_tile tiles[24];
    float *references[24];
    int32_t written;
    /* The picture as it is in decoded sRGB levels, three bytes a pixel: the first
     * whole-picture score of a search renders it, the others read it back, until
     * ss_whole_forget. `kept` once every row of it is there. */
    unsigned char *levels;
    int kept;
    /* The bands of rows a whole-picture score renders into, kept with the levels so the
     * next score of the search finds its pages already mapped. */
    ss_floats bands;
};

/* The Space Saver mark: the payload of an APP15 segment, 14 letters and a zero byte. */
extern const unsigned char ss_mark[15];
int ss_is_mark(const struct jpeg_marker_struct *marker);

/* The error manager with its fatal hook jumping to `recovery` and its warnings silent. */
struct jpeg_error_mgr *ss_error_init(ss_error *error, jmp_buf *recovery);
/* Copies `text` into a caller's message buffer as the interface promises. */
void ss_report(char *message, size_t capacity, const char *text);

/* The luminance and chrominance base tables, natural order. */
void ss_base_tables(uint16_t tables[2][DCTSIZE2]);
/* The table a component with source table `source` gets at `scale`. */
void ss_tables_for(const uint16_t source[DCTSIZE2], const uint16_t base[DCTSIZE2], double scale, uint16_t out[DCTSIZE2]);
/* The base table of component `index`: luminance when it shares the first component's
 * table slot. */
const uint16_t *ss_base_for(const struct jpeg_decompress_struct *decompressor, uint16_t base[2][DCTSIZE2], int index);
/* A stored coefficient as the requantised file holds it: its value over the coarser
 * step, rounded half away from zero. Inline: the renderer asks it of every coefficient of
 * every block row it renders. In double precision the value is exact, and a quotient of
 * whole numbers this size is never within a double's rounding of the next whole number,
 * so truncating it once half a step is added rounds it exactly; the coarser step is
 * never finer than the source's, so the result fits a coefficient, a zero stays zero
 * and a step left as it was keeps the coefficient. Arithmetic without a branch or a
 * library call, which the renderer's loops run eight coefficients at a time. */
static inline JCOEF ss_requantised(JCOEF coefficient, uint16_t source, uint16_t coarser)
{
    /* A damaged file's table may hold a step of zero, which the coarser table keeps: the
     * coefficient then stays as it is, and the quotient, unused, is worked out over a step
     * of one so that it stays a number. */
    const double step = (double)coarser + (coarser == 0);
    const double value = (double)coefficient * source, magnitude = value < 0 ? -value : value;
    const int rounded = (int)((2 * magnitude + step) / (2 * step));
    const JCOEF requantised = (JCOEF)(value < 0 ? -rounded : rounded);
    return coarser == source ? coefficient : requantised;
}
/* Requantises every component's coefficients in place and gives the compressor the new
 * tables. */
void ss_requant_all(struct jpeg_decompress_struct *decompressor, jvirt_barray_ptr *coefficients,
                    uint16_t source_tables[4][DCTSIZE2], uint16_t base[2][DCTSIZE2], double scale,
                    struct jpeg_compress_struct *compressor);
/* The source tables of every component; 0 when one has none. */
int ss_copy_source_tables(const struct jpeg_decompress_struct *decompressor, uint16_t tables[4][DCTSIZE2]);

/* How much requantisation loses in each luma block, summed over areas: a table of
 * (rows + 1) x (columns + 1) running sums over the luma blocks. */
typedef struct ss_loss_map {
    double *sums;
    int columns, rows;
    int block_width, block_height; /* image pixels per luma block */
} ss_loss_map;
/* Measures every luma block of the handle's coefficients; 0 when out of memory. */
int ss_loss_map_make(ss_handle *handle, ss_loss_map *map);
void ss_loss_map_free(ss_loss_map *map);
/* The loss of the luma blocks inside a tile. */
double ss_loss_in(const ss_loss_map *map, const ss_tile *tile);
/* The plan of ss_plan_tiles with each tile of a picture larger than its grid of tiles
 * moved, within its share of the picture and on whole MCUs, to where the map loses most;
 * returns how many. */
int ss_slide_tiles(const ss_loss_map *map, int width, int height, int mcu_width, int mcu_height,
                   ss_tile tiles[ss_max_tiles]);

/* Fills the shared rendering tables once per process. */
void ss_init_tables_once(void);
/* Renders a tile at `scale` into width x height x 3 linear RGB floats, working in
 * `space`; 0 when out of memory. */
int ss_render_tile(ss_handle *handle, const ss_tile *tile, float *out, double scale, ss_floats *space);
/* The same for `count` of the tile's rows from row `first` on: the rows a rendering of
 * the whole tile holds there, into count x width x 3 floats; and, unless `levels` is
 * null, each pixel's decoded sRGB levels into count x width x 3 bytes. */
int ss_render_rows(ss_handle *handle, const ss_tile *tile, int first, int count, float *out, unsigned char *levels,
                   double scale, ss_floats *space);
/* `count` decoded sRGB levels in linear light, as the renderer gives them. */
void ss_linear_of_levels(const unsigned char *levels, size_t count, float *out);

/* What one thread scoring or rendering tiles works in. */
typedef struct ss_worker {
    ss_floats rendering, render_space, metric_space;
} ss_worker;
/* `work` for every tile of the handle, spread over up to one thread per processor (the
 * caller's among them), each with a worker of its own; 0 when a call of it failed or a
 * thread couldn't start. */
int ss_each_tile(ss_handle *handle, int (*work)(ss_handle *handle, int tile, ss_worker *worker, void *context),
                 void *context);
/* The same for `count` pieces of work of any kind. */
int ss_each(ss_handle *handle, int count, int (*work)(ss_handle *handle, int index, ss_worker *worker, void *context),
            void *context);
/* Workers outlive a handle, so a batch of photos reuses their memory; the last handle
 * closed frees them. */
void ss_workers_hold(void);
void ss_workers_release(void);

/* ss_ssimulacra2_rgb working in `space`; -1 when it can't grow. */
double ss_ssimulacra2_within(ss_floats *space, const float *reference, const float *distorted, int width,
                             int height);

/* The metric's pieces, for a picture measured a band of rows at a time (ss_whole.c). */
enum { ss_metric_scales = 6, ss_sum_lanes = 4 };
/* Pixels whose terms ss_terms_add works out before it sums them: terms added a piece of
 * this many at a time, from a row's start, are summed in the order of the whole row's. */
enum { ss_terms_piece = 256 };
/* The six averages of one plane at one scale: SSIM error, artefact and detail loss, each
 * as a mean and as a 4-norm. */
typedef struct ss_averages {
    double ssim[2], artefact[2], loss[2];
} ss_averages;
/* Half the size, each pixel the mean of a 2 x 2 square, the last column and row repeated:
 * of one plane of interleaved RGB, or of a plane apart. */
void ss_downsample_interleaved(const float *in, int width, int height, float *out);
void ss_downsample_apart(const float *in, int width, int height, float *out);
/* The XYB planes of `count` pixels of linear RGB, interleaved or apart. */
void ss_xyb_interleaved(const float *pixels, size_t count, float *planes[3]);
void ss_xyb_apart(const float *const linear[3], size_t count, float *planes[3]);
void ss_multiply(const float *a, const float *b, float *product, size_t count);
/* Adds the terms of `n` pixels of one plane, from the plane (`i1`, `i2`), the blurs of both
 * and of their products, to `sums` (each term and its fourth power, per lane); the
 * averages of a plane of `n` pixels from its sums; the score of the averages of each
 * plane at each of `scales` scales. */
void ss_terms_add(const float *i1, const float *i2, const float *mu1, const float *mu2, const float *s11,
                  const float *s22, const float *s12, size_t n, double sums[6][ss_sum_lanes]);
/* Whether the score of a picture measured at `scales` scales weighs the SSIM error of
 * XYB plane `xyb_plane` (X, Y, B) at scale `scale`: the weights are taken in turn over
 * the scales measured, so which ones fall on the SSIM error depends on how many there
 * are. Where none does (on a camera picture X at the first scale, the largest), the
 * squares' and product's blurs need not be made: ss_terms_add takes null for them and
 * sums a zero SSIM error, whose weight of zero adds exactly nothing to the score, as the
 * error itself would. */
int ss_metric_weighs_ssim(int xyb_plane, int scale, int scales);
void ss_terms_average(const double sums[6][ss_sum_lanes], size_t n, ss_averages *out);
double ss_metric_score(const ss_averages measured[ss_metric_scales][3], int scales);

/* Makes the metric's blur weights once per process. */
void ss_blur_init_once(void);
/* Rows of every resonator's state the blur needs per image column. */
enum { ss_blur_state_rows = 6 };
/* Floats of working space the blur of a width x height plane needs. */
size_t ss_blur_space(int width, int height);
/* The metric's blur of a width x height plane into `out`, working in `space`. */
void ss_blur(const float *in, float *out, float *space, int width, int height);
/* The blur's two passes apart, for a plane met a row at a time. Along the rows, each of
 * `rows` rows of `width` alone, `stride` floats apart in `in` and side by side in `out`,
 * working in ss_blur_rows_space(width) floats. Down the
 * columns, a recursion: output row n is one step that adds rows n - reach - 1 and
 * n + reach - 1 of the rows' blur (zeros beyond the plane) to `state`, which starts as
 * ss_blur_state_rows zero rows `stride` floats apart; the steps begin at n = 1 - reach,
 * those before row 0 written anywhere; each step is told its n, whose parity says which
 * of its state's rows hold the previous outputs. A step covers `width` columns: the
 * plane's, or a piece of them, every pointer then at the piece's first column. */
size_t ss_blur_rows_space(int width);
void ss_blur_rows(const float *in, size_t stride, float *out, float *space, int width, int rows);
/* The same along the rows of the products a × b, each the float ss_multiply gives, with no
 * rows of products written out. */
void ss_blur_products(const float *a, const float *b, size_t stride, float *out, float *space, int width, int rows);
int ss_blur_reach(void);
void ss_blur_column_step(const float *above, const float *below, float *state, size_t stride, float *target, int width,
                         int n);

#ifdef __cplusplus
}
#endif

#endif
