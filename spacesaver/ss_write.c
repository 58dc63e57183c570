/* Writing the requantised coefficients: to the new file, progressive, with the source's
 * segments and the mark; or to memory, sequential and bare, to learn a scale's size. */
#include "spacesaver/ss_internal.h"

#include <stdlib.h>
#include <unistd.h>

/* The compressor set up from the source's critical parameters, with no JFIF or Adobe
 * header of its own (the source's are copied) and optimised Huffman tables. */
static void set_up(struct jpeg_compress_struct *compressor, struct jpeg_decompress_struct *decompressor)
{
    /* This call first resets the compressor to the library's defaults, so every field set below
       has to come after it. */
    jpeg_copy_critical_parameters(decompressor, compressor);
    compressor->write_JFIF_header = FALSE;
    compressor->write_Adobe_marker = FALSE;
    compressor->optimize_coding = TRUE;
    compressor->restart_interval = 0;
    /* A value above 0 here would override restart_interval, so both are zeroed to get no restart
       markers. */
    compressor->restart_in_rows = 0;
}

/* Call between jpeg_write_coefficients and jpeg_finish_compress, the only stretch where the
   library accepts extra markers. */
static void copy_segments(struct jpeg_compress_struct *compressor, const struct jpeg_decompress_struct *decompressor)
{
    for (jpeg_saved_marker_ptr marker = decompressor->marker_list; marker; marker = marker->next) {
        /* A mark already in the source is dropped, so the new file ends up with just the one
           written below. */
        if (!ss_is_mark(marker))
            jpeg_write_marker(compressor, marker->marker, marker->data, marker->data_length);
    }
    jpeg_write_marker(compressor, JPEG_APP0 + 15, ss_mark, sizeof ss_mark);
}

/* Returns 0, or -1 with a reason in `message`. The coefficients are requantised in place, so a
   handle serves one write only: a second would requantise values already changed. */
int ss_write(ss_handle *handle, const char *output, char *message, size_t capacity, double scale)
{
    if (handle->written) {
        ss_report(message, capacity, "already written");
        return -1;
    }
    /* Set before anything can fail: a handle whose file couldn't be created is spent too. */
    handle->written = 1;
    FILE *file = fopen(output, "wb");
    if (!file) {
        ss_report(message, capacity, "can't create the new file");
        return -1;
    }
    /* Cleared so that an older decompressor error isn't reported as the reason for this failure. */
    handle->error.message[0] = '\0';
    struct jpeg_compress_struct compressor;
    ss_error error;
    jmp_buf recovery;
    compressor.err = ss_error_init(&error, &recovery);
    jmp_buf *const handle_recovery = handle->error.recovery;
    /* The decompressor's errors must also land in the setjmp below, so that the half-written file
       is removed. */
    handle->error.recovery = &recovery;
    jpeg_create_compress(&compressor);
    if (setjmp(recovery)) {
        handle->error.recovery = handle_recovery;
        ss_report(message, capacity, error.message[0] ? error.message : handle->error.message);
        jpeg_destroy_compress(&compressor);
        fclose(file);
        unlink(output);
        return -1;
    }
    jpeg_stdio_dest(&compressor, file);
    set_up(&compressor, &handle->decompressor);
    /* Must follow set_up, whose defaults would discard the scan script made here. */
    jpeg_simple_progression(&compressor);
    ss_requant_all(&handle->decompressor, handle->coefficients, handle->source_tables, handle->base_tables, scale, &compressor);
    /* This only starts the file; the arrays are read out in jpeg_finish_compress, so they must
       stay valid and unchanged until then. */
    jpeg_write_coefficients(&compressor, handle->coefficients);
    copy_segments(&compressor, &handle->decompressor);
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    handle->error.recovery = handle_recovery;
    /* The order matters: fsync covers only what fflush has already handed to the kernel. A full
       disk may show only here. */
    if (fflush(file) != 0 || fsync(fileno(file)) != 0 || fclose(file) != 0) {
        unlink(output);
        ss_report(message, capacity, "couldn't finish writing");
        return -1;
    }
    return 0;
}

/* The byte length of the coefficients requantised at `scale` and written sequential to
 * memory; -1 when the library fails. The decompressor's errors must jump to `recovery`
 * too. */
static int64_t written_size(struct jpeg_decompress_struct *decompressor, jvirt_barray_ptr *coefficients,
                            uint16_t source_tables[4][DCTSIZE2], uint16_t base[2][DCTSIZE2], double scale,
                            jmp_buf *recovery)
{
    struct jpeg_compress_struct compressor;
    ss_error writing;
    unsigned char *bytes = NULL;
    unsigned long length = 0;
    compressor.err = ss_error_init(&writing, recovery);
    jpeg_create_compress(&compressor);
    /* Stays -1 unless every step below completes; a library error jumps back to the setjmp and
       falls through to the same cleanup. */
    int64_t size = -1;
    if (setjmp(*recovery) == 0) {
        /* The library allocates and grows `bytes`, which is ours to free; `length` is final only
           after jpeg_finish_compress. */
        jpeg_mem_dest(&compressor, &bytes, &length);
        set_up(&compressor, decompressor);
        ss_requant_all(decompressor, coefficients, source_tables, base, scale, &compressor);
        jpeg_write_coefficients(&compressor, coefficients);
        jpeg_finish_compress(&compressor);
        size = (int64_t)length;
    }
    jpeg_destroy_compress(&compressor);
    free(bytes);
    return size;
}

/* Rereads the file on each call and needs no handle, so one picture can be tried at many scales. */
int64_t ss_size(const char *path, double scale)
{
    FILE *file = fopen(path, "rb");
    if (!file)
        return -1;
    struct jpeg_decompress_struct decompressor;
    ss_error reading;
    jmp_buf recovery;
    decompressor.err = ss_error_init(&reading, &recovery);
    jpeg_create_decompress(&decompressor);
    int64_t size = -1;
    if (setjmp(recovery) == 0) {
        jpeg_stdio_src(&decompressor, file);
        jpeg_read_header(&decompressor, TRUE);
        /* The arrays belong to the decompressor and last until it is destroyed. */
        jvirt_barray_ptr *coefficients = jpeg_read_coefficients(&decompressor);
        uint16_t source_tables[4][DCTSIZE2], base[2][DCTSIZE2];
        if (ss_copy_source_tables(&decompressor, source_tables)) {
            ss_base_tables(base);
            size = written_size(&decompressor, coefficients, source_tables, base, scale, &recovery);
        }
    }
    jpeg_destroy_decompress(&decompressor);
    fclose(file);
    return size;
}

/* Spends the handle just as ss_write does: after either, both refuse with -1. */
int64_t ss_written_size(ss_handle *handle, double scale)
{
    if (handle->written)
        return -1;
    handle->written = 1;
    jmp_buf recovery;
    jmp_buf *const handle_recovery = handle->error.recovery;
    handle->error.recovery = &recovery;
    const int64_t size = written_size(&handle->decompressor, handle->coefficients, handle->source_tables,
                                      handle->base_tables, scale, &recovery);
    /* `recovery` ends with this call, so the handle gets its own back. */
    handle->error.recovery = handle_recovery;
    return size;
}
