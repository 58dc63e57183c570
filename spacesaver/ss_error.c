/* The JPEG library's fatal errors end in a jump back to the engine operation in progress,
 * which releases what it opened and fails with the library's own words. Its warnings
 * ("premature end of JPEG file", "corrupt JPEG data") are taken as failures too: they
 * mean damaged data that the library would quietly fill in, and a file rewritten from it
 * would hide the damage for good. Nothing is ever printed. */
#include "spacesaver/ss_internal.h"

#include <string.h>

static void jump_back(j_common_ptr info)
{
    ss_error *error = (ss_error *)info->err;
    (*info->err->format_message)(info, error->message);
    longjmp(*error->recovery, 1);
}

static void stay_silent(j_common_ptr info)
{
    (void)info;
}

static void warnings_fail(j_common_ptr info, int level)
{
    if (level < 0)
        jump_back(info);
}

struct jpeg_error_mgr *ss_error_init(ss_error *error, jmp_buf *recovery)
{
    struct jpeg_error_mgr *manager = jpeg_std_error(&error->pub);
    manager->error_exit = jump_back;
    manager->output_message = stay_silent;
    manager->emit_message = warnings_fail;
    error->recovery = recovery;
    error->message[0] = '\0';
    return manager;
}

void ss_report(char *message, size_t capacity, const char *text)
{
    if (!message || capacity == 0)
        return;
    size_t length = strlen(text);
    if (length > capacity - 1)
        length = capacity - 1;
    memcpy(message, text, length);
    message[length] = '\0';
}
