/* Requantisation: coarser tables derived from one pair of base tables and a scale, and the
 * coefficients divided down to them in place. */
#include "spacesaver/ss_internal.h"

#include <math.h>
#include <string.h>

/* The base table, row by row, for luminance and chrominance alike: the quality-50 table
 * of the compressor's finest-compression table set, limited to 255. */
static const uint16_t base_table[DCTSIZE2] = {
    16, 16, 16, 18,  25,  37,  56,  85,  16, 17, 20, 27,  34,  40,  53,  75,
    16, 20, 24, 31,  43,  62,  91,  135, 18, 27, 31, 40,  53,  74,  106, 156,
    25, 34, 43, 53,  69,  94,  131, 189, 37, 40, 62, 74,  94,  124, 169, 238,
    56, 53, 91, 106, 131, 169, 226, 255, 85, 75, 135, 156, 189, 238, 255, 255,
};

/* Both entries start as the same table; there are two so that ss_base_for has one for components
   on the first component's table slot and one for the rest. */
void ss_base_tables(uint16_t tables[2][DCTSIZE2])
{
    memcpy(tables[0], base_table, sizeof base_table);
    memcpy(tables[1], base_table, sizeof base_table);
}

/* A step never gets finer than the source's. With scale 50 and base 16 the value is round(8.0) =
   8: a source step of 3 becomes 8, one of 10 stays 10. */
void ss_tables_for(const uint16_t source[DCTSIZE2], const uint16_t base[DCTSIZE2], double scale, uint16_t out[DCTSIZE2])
{
    /* The DC step keeps the source's value at every scale; the scale acts on the 63 AC steps
       alone. */
    out[0] = source[0];
    for (int i = 1; i < DCTSIZE2; ++i) {
        if (scale <= 0) {
            out[i] = source[i];
            continue;
        }
        double value = round(scale * base[i] / 100.0);
        /* The limit comes before the comparison with the source, so a source step above 255 passes
           through unchanged. */
        value = value < 1 ? 1 : value > 255 ? 255 : value;
        out[i] = value > source[i] ? (uint16_t)value : source[i];
    }
}

const uint16_t *ss_base_for(const struct jpeg_decompress_struct *decompressor, uint16_t base[2][DCTSIZE2], int index)
{
    return decompressor->comp_info[index].quant_tbl_no == decompressor->comp_info[0].quant_tbl_no ? base[0] : base[1];
}

/* Returns 0 at the first component without a table; the entries of the components before it are
   filled by then. */
int ss_copy_source_tables(const struct jpeg_decompress_struct *decompressor, uint16_t tables[4][DCTSIZE2])
{
    for (int c = 0; c < decompressor->num_components; ++c) {
        const JQUANT_TBL *table = decompressor->comp_info[c].quant_table;
        if (!table)
            return 0;
        /* The library keeps tables in natural order. */
        for (int k = 0; k < DCTSIZE2; ++k)
            tables[c][k] = table->quantval[k];
    }
    return 1;
}

/* Run this once per set of coefficients: they change in place, while source_tables goes on
   describing their old steps. */
void ss_requant_all(struct jpeg_decompress_struct *decompressor, jvirt_barray_ptr *coefficients,
                    uint16_t source_tables[4][DCTSIZE2], uint16_t base[2][DCTSIZE2], double scale,
                    struct jpeg_compress_struct *compressor)
{
    uint16_t table[DCTSIZE2];
    for (int c = 0; c < decompressor->num_components; ++c) {
        const jpeg_component_info *component = &decompressor->comp_info[c];
        ss_tables_for(source_tables[c], ss_base_for(decompressor, base, c), scale, table);
        for (JDIMENSION row = 0; row < component->height_in_blocks; ++row) {
            /* One block row is mapped at a time, hence blocks[0]; TRUE asks for write access,
               without which libjpeg may drop the changes. */
            JBLOCKARRAY blocks = (*decompressor->mem->access_virt_barray)((j_common_ptr)decompressor, coefficients[c], row, 1, TRUE);
            for (JDIMENSION column = 0; column < component->width_in_blocks; ++column) {
                for (int k = 0; k < DCTSIZE2; ++k)
                    blocks[0][column][k] = ss_requantised(blocks[0][column][k], source_tables[c][k], table[k]);
            }
        }
    }
    for (int c = 0; c < decompressor->num_components; ++c) {
        /* Worked out again because `table` holds one component's steps at a time; the same inputs
           give the steps used above. */
        ss_tables_for(source_tables[c], ss_base_for(decompressor, base, c), scale, table);
        const int slot = compressor->comp_info[c].quant_tbl_no;
        if (!compressor->quant_tbl_ptrs[slot])
            compressor->quant_tbl_ptrs[slot] = jpeg_alloc_quant_table((j_common_ptr)compressor);
        for (int k = 0; k < DCTSIZE2; ++k)
            compressor->quant_tbl_ptrs[slot]->quantval[k] = table[k];
        /* libjpeg leaves out a table marked as sent, and the file would then lack the new steps. */
        compressor->quant_tbl_ptrs[slot]->sent_table = FALSE;
    }
}
