// Space Saver's engine on any file: opening (header, coefficients and the sample tiles),
// scoring a coarser scale on the tiles and on the whole picture and writing the result, none of which may crash or read outside
// its buffers, whatever the header claims.
#include "spacesaver/spacesaver.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// Instrumented, the engine takes about a minute to score a picture of 1024 x 768: picture
// and file stay small enough for a few runs a second, which still reach every path (the
// tiles, the coarser scales and the writer) in a picture of a few hundred pixels a side.
constexpr int64_t spaceSaverFuzzMostPixels = 256 * 256;
constexpr size_t spaceSaverFuzzMostBytes = 64 * 1024;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char folder[] = "/tmp/spacesaver-fuzz-XXXXXX";
    if (size > spaceSaverFuzzMostBytes || !mkdtemp(folder))
        return 0;
    const std::string input = std::string(folder) + "/in.jpg", output = std::string(folder) + "/out.jpg";
    if (FILE *file = std::fopen(input.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        char message[200];
        // The limit also keeps an absurd header from asking for gigabytes of coefficients;
        // the sizing reads the file again without one, so, as in the program, only a file
        // that opened is sized.
        if (ss_handle *handle = ss_open(input.c_str(), spaceSaverFuzzMostPixels, message, sizeof message)) {
            (void)ss_already_saved(handle);
            (void)ss_score(handle, 120);
            (void)ss_whole_score(handle, 120);
            (void)ss_write(handle, output.c_str(), message, sizeof message, 120);
            ss_close(handle);
            (void)ss_size(input.c_str(), 60);
        }
    }
    unlink(output.c_str());
    unlink(input.c_str());
    rmdir(folder);
    return 0;
}
