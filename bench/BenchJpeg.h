#pragma once

#include <QString>

// What a JPEG's picture costs at least, for the benchmarks that show one: the file read
// whole from where it lies and decoded by libjpeg-turbo with the flags the program's JPEG
// decoder uses.
namespace BenchJpeg {

// Decodes at 1/`reduction` of the picture's size (1, 2, 4 or 8, the scales the decoder
// offers). False when the file can't be read or decoded.
bool bareDecode(const QString &path, int reduction = 1);

} // namespace BenchJpeg
