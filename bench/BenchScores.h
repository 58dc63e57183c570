#pragma once

#include <QImage>

#include <vector>

// Pictures as Space Saver's quality metric takes them, for the benchmarks that score
// pictures of their own with it.
namespace BenchScores {

// The picture's pixels in linear light, interleaved red, green and blue.
std::vector<float> linearPixels(const QImage &picture);

// The SSIMULACRA 2 score of `distorted` against `reference` (ss_ssimulacra2_rgb); the two
// must be of one size.
double ssimulacra2(const QImage &reference, const QImage &distorted);

} // namespace BenchScores
