#pragma once

#include <QImage>

#include <cstdint>

struct tiff;

// A TIFF picture too large to hold whole (PixelBudget::mostDecodeBytes), read at reduced
// size one band at a time: a band is a strip, or a row of tiles, as the file stores it,
// and only bands that hold sampled rows are decoded. It belongs to the image-reading adapter.
namespace TiffBands {

// The first directory in stored pixel order (`orientation` is the file's own), its long
// side `maxPixel`, each pixel the mean of a 2 by 2 grid of samples within its area. Null
// when one band alone is past the budget or the file can't be read.
QImage reduced(struct tiff *file, std::uint32_t width, std::uint32_t height, std::uint16_t orientation,
               int maxPixel);

} // namespace TiffBands
