/* Working memory that grows to the most asked of it and is then reused. */
#include "spacesaver/ss_internal.h"

#include <stdlib.h>

float *ss_floats_reserve(ss_floats *floats, size_t count)
{
    if (floats->count < count) {
        free(floats->memory);
        floats->memory = malloc(sizeof(float) * count);
        floats->count = floats->memory ? count : 0;
        ss_memory_in_huge_pages(floats->memory, sizeof(float) * floats->count);
    }
    return floats->memory;
}

void ss_floats_free(ss_floats *floats)
{
    free(floats->memory);
    floats->memory = NULL;
    floats->count = 0;
}
