// Space Saver's engine on any file: opening (header, coefficients and the sample tiles),
// scoring a coarser scale and writing the result, none of which may crash or read outside
// its buffers, whatever the header claims.
#include "spacesaver/spacesaver.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char folder[] = "/tmp/spacesaver-fuzz-XXXXXX";
    if (!mkdtemp(folder))
        return 0;
    const std::string input = std::string(folder) + "/in.jpg", output = std::string(folder) + "/out.jpg";
    if (FILE *file = std::fopen(input.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        char message[200];
        // The limit keeps an absurd header from asking for gigabytes of coefficients.
        if (ss_handle *handle = ss_open(input.c_str(), 4'000'000, message, sizeof message)) {
            (void)ss_already_saved(handle);
            (void)ss_score(handle, 120);
            (void)ss_write(handle, output.c_str(), message, sizeof message, 120);
            ss_close(handle);
        }
        (void)ss_size(input.c_str(), 60);
    }
    unlink(output.c_str());
    unlink(input.c_str());
    rmdir(folder);
    return 0;
}
