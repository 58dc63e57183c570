/* Opening a JPEG for requantisation: its header checked, its coefficients read, its
 * tables kept and its sample tiles rendered as they are; and the handle's release. */
#include "spacesaver/ss_internal.h"

#include <stdlib.h>
#include <string.h>

/* The fourteen characters and their terminating zero fill the array exactly, so sizeof counts the
   zero and ss_is_mark compares it too. */
const unsigned char ss_mark[15] = "KV Space Saver";

/* Greyscale or YCbCr, Huffman-coded, each component's sampling a whole fraction of the
 * largest: the layouts the tiles can be rendered from without reading outside a plane. */
static const char *layout_refusal(const struct jpeg_decompress_struct *info)
{
    /* Four components are told apart first, so that such a file gets its own message rather than
       the general one below. */
    if (info->num_components == 4)
        return "CMYK JPEG";
    const int grey = info->num_components == 1 && info->jpeg_color_space == JCS_GRAYSCALE;
    const int colour = info->num_components == 3 && info->jpeg_color_space == JCS_YCbCr;
    if ((!grey && !colour) || info->arith_code)
        return "unusual JPEG colour layout";
    for (int i = 0; i < info->num_components; ++i) {
        const jpeg_component_info *component = &info->comp_info[i];
        /* With a largest factor of 2, a component at 1 or 2 passes; with 3, a component at 2
           leaves remainder 1 and is refused. */
        if (info->max_h_samp_factor % component->h_samp_factor || info->max_v_samp_factor % component->v_samp_factor)
            return "unusual JPEG colour layout";
    }
    return NULL;
}

/* Also called by fail on a half-built handle: the handle starts zeroed, so whatever wasn't reached
   yet is null and is skipped or freed harmlessly. */
static void release(ss_handle *handle)
{
    ss_whole_forget(handle);
    for (int i = 0; i < 24; ++i)
        free(handle->references[i]);
    for (int i = 0; i < 4; ++i)
        free(handle->block_rows[i]);
    /* Gives back the hold ss_open takes straight after allocating the handle, so each handle
       releases exactly one. */
    ss_workers_release();
    jpeg_destroy_decompress(&handle->decompressor);
    if (handle->source)
        fclose(handle->source);
    free(handle);
}

static ss_handle *fail(ss_handle *handle, char *message, size_t capacity, const char *text)
{
    /* The text may be the handle's own error message, so it has to be copied out before release
       frees the handle. */
    ss_report(message, capacity, text);
    release(handle);
    return NULL;
}

/* Where every row of every component's blocks lies; 0 when out of memory. */
static int find_block_rows(ss_handle *handle)
{
    struct jpeg_decompress_struct *info = &handle->decompressor;
    for (int c = 0; c < info->num_components; ++c) {
        const JDIMENSION rows = info->comp_info[c].height_in_blocks;
        /* At least one entry is asked for, because malloc of zero bytes may return null, which
           would pass for running out of memory. */
        handle->block_rows[c] = malloc(sizeof(JBLOCKROW) * (rows ? rows : 1));
        if (!handle->block_rows[c])
            return 0;
        /* The entries point into memory the decompressor owns: only the array of pointers is the
           handle's to free, and the pointers die with the decompressor. */
        for (JDIMENSION row = 0; row < rows; ++row)
            handle->block_rows[c][row] =
                (*info->mem->access_virt_barray)((j_common_ptr)info, handle->coefficients[c], row, 1, FALSE)[0];
    }
    return 1;
}

/* Fills only the slot of its own tile. A buffer whose rendering fails stays in the handle, where
   release finds it. */
static int render_reference(ss_handle *handle, int index, ss_worker *worker, void *context)
{
    (void)context;
    const ss_tile *tile = &handle->tiles[index];
    handle->references[index] = malloc(sizeof(float) * 3 * (size_t)tile->width * (size_t)tile->height);
    return handle->references[index] && ss_render_tile(handle, tile, handle->references[index], 0, &worker->render_space);
}

static int render_references(ss_handle *handle)
{
    const struct jpeg_decompress_struct *info = &handle->decompressor;
    ss_loss_map map;
    if (!ss_loss_map_make(handle, &map)) {
        ss_loss_map_free(&map);
        return 0;
    }
    /* The MCU is eight samples times the largest sampling factor each way: 16 by 16 pixels for
       factors of 2 and 2. */
    handle->tile_count = ss_slide_tiles(&map, (int)info->image_width, (int)info->image_height, 8 * info->max_h_samp_factor,
                                        8 * info->max_v_samp_factor, handle->tiles);
    ss_loss_map_free(&map);
    return ss_each_tile(handle, render_reference, NULL);
}

ss_handle *ss_open(const char *path, int64_t max_pixels, char *message, size_t capacity)
{
    ss_init_tables_once();
    ss_handle *handle = calloc(1, sizeof(ss_handle));
    if (!handle) {
        ss_report(message, capacity, "out of memory");
        return NULL;
    }
    ss_workers_hold();
    /* The error manager must be set before jpeg_create_decompress, which clears the rest of the
       structure but keeps this pointer. */
    handle->decompressor.err = ss_error_init(&handle->error, &handle->recovery);
    jpeg_create_decompress(&handle->decompressor);
    handle->source = fopen(path, "rb");
    if (!handle->source)
        return fail(handle, message, capacity, "can't open the file");
    /* Library errors raised below land here with the message already formatted. The jump target is
       valid only until ss_open returns. */
    if (setjmp(handle->recovery))
        return fail(handle, message, capacity, handle->error.message);

    struct jpeg_decompress_struct *info = &handle->decompressor;
    jpeg_stdio_src(info, handle->source);
    /* Saving must be requested before jpeg_read_header, which is what meets these segments; the
       limit of 0xFFFF exceeds any segment's data, so none is cut. */
    for (int marker = JPEG_APP0; marker <= JPEG_APP0 + 15; ++marker)
        jpeg_save_markers(info, marker, 0xFFFF);
    jpeg_save_markers(info, JPEG_COM, 0xFFFF);
    jpeg_read_header(info, TRUE);
    const char *refusal = layout_refusal(info);
    if (refusal)
        return fail(handle, message, capacity, refusal);
    /* Multiplied in 64 bits: 65,000 by 65,000 pixels is 4,225,000,000, too many for a signed
       32-bit integer. */
    if (max_pixels > 0 && (int64_t)info->image_width * (int64_t)info->image_height > max_pixels)
        return fail(handle, message, capacity, "image too large");
    handle->coefficients = jpeg_read_coefficients(info);
    if (!ss_copy_source_tables(info, handle->source_tables))
        return fail(handle, message, capacity, "missing quantisation table");
    ss_base_tables(handle->base_tables);
    if (!find_block_rows(handle) || !render_references(handle))
        return fail(handle, message, capacity, "out of memory");
    return handle;
}

void ss_close(ss_handle *handle)
{
    if (handle)
        release(handle);
}

int ss_is_mark(const struct jpeg_marker_struct *marker)
{
    /* The length is tested before the bytes, so memcmp never reads past a short segment; a longer
       one that begins with the mark counts as well. */
    return marker->marker == JPEG_APP0 + 15 && marker->data_length >= sizeof ss_mark
           && memcmp(marker->data, ss_mark, sizeof ss_mark) == 0;
}

int ss_already_saved(const ss_handle *handle)
{
    for (jpeg_saved_marker_ptr marker = handle->decompressor.marker_list; marker; marker = marker->next) {
        if (ss_is_mark(marker))
            return 1;
    }
    return 0;
}
