/* Space Saver's engine: makes a JPEG smaller without decoding it to pixels, by dividing
 * the quantised DCT coefficients the file already holds by coarser tables and writing
 * them back progressive with optimised Huffman tables, every APPn and COM segment kept
 * and a mark added; and scores, on sample tiles, how a given coarseness would look.
 *
 * The scale picks the tables: 100 is the base tables themselves, 50 half their values; 0
 * or less keeps the file's own tables. A requantised table is never finer than the
 * file's, and the DC quantiser never changes.
 *
 * Calling order on a handle: ss_open, any number of ss_score, ss_whole_score,
 * ss_whole_forget and ss_already_saved, at most one ss_write or ss_written_size, then
 * ss_close. Different
 * handles may be used on different threads at once; one handle by one thread at a time.
 * Nothing is ever printed.
 * Where a function can fail it takes a message buffer: when the pointer is non-null and
 * the capacity non-zero, a failure copies its message there, cut to capacity - 1 bytes
 * and always terminated. */
#ifndef SPACESAVER_H
#define SPACESAVER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ss_handle ss_handle;

typedef struct ss_tile {
    int32_t x, y, width, height;
} ss_tile;

enum { ss_max_tiles = 20 };

/* Reads the JPEG's coefficients and renders its sample tiles as they are. A file of more
 * than `max_pixels` pixels (when positive) is refused before its coefficients are read.
 * Null on failure, with the reason in `message`. */
ss_handle *ss_open(const char *path, int64_t max_pixels, char *message, size_t capacity);
/* Releases everything the handle owns; null is allowed. */
void ss_close(ss_handle *handle);
/* The byte length of a sequential file of the coefficients at `scale` (no segments, no
 * mark), re-reading the whole file; -1 when it can't be read. */
int64_t ss_size(const char *path, double scale);
/* What ss_size gives for the handle's file, from the coefficients the handle already
 * holds: requantises them as ss_write does, so it counts as the handle's one write;
 * -1 when it can't be measured or the handle has written already. */
int64_t ss_written_size(ss_handle *handle, double scale);
/* Writes the requantised file to `output`; 0, or -1 with the reason in `message` and no
 * file left at `output`. Changes the handle's coefficients: a handle writes only once. */
int ss_write(ss_handle *handle, const char *output, char *message, size_t capacity, double scale);
/* 1 when the source carries the Space Saver mark, else 0. */
int ss_already_saved(const ss_handle *handle);
/* The mean SSIMULACRA2 score of the worst quarter of the sample tiles at `scale`: 100 for
 * an image without tiles, -1 when out of memory. The tiles are scored on as many threads
 * as there are processors the process's other scores leave idle. */
double ss_score(ss_handle *handle, double scale);
/* The SSIMULACRA2 score of the whole picture at `scale` against the picture as it is, as
 * ss_ssimulacra2_rgb scores the two decoded pictures, measured a band of rows at a time
 * (about a hundred megabytes for a camera's picture); -1 when out of memory. Slower than
 * ss_score by the picture's size over the tiles', and lower than it on large pictures of
 * even fine texture. The first call keeps the picture as it is (three bytes a pixel) for
 * the next ones, until ss_whole_forget or ss_close. */
double ss_whole_score(ss_handle *handle, double scale);
/* Frees the picture ss_whole_score keeps between its calls, once a search needs no more
 * of them; a later call renders it again. */
void ss_whole_forget(ss_handle *handle);
/* SSIMULACRA2 of two interleaved linear-light RGB images: 100 means no difference, lower
 * is worse; it can fall below 0. */
double ss_ssimulacra2_rgb(const float *reference, const float *distorted, int width, int height);
/* The sample tiles of an image of that size and MCU, in rows from the top, each from the
 * left; returns how many (0 to ss_max_tiles). */
int ss_plan_tiles(int width, int height, int mcu_width, int mcu_height, ss_tile tiles[ss_max_tiles]);

#ifdef __cplusplus
}
#endif

#endif
