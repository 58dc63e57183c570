#pragma once

#include <dlib/image_processing/shape_predictor.h>

#include <cstdint>
#include <istream>
#include <vector>

// dlib's shape predictor inside the analysis module (LazyModule), read from its file and
// run the way dlib runs it, with the same sums in the same order, but laid out and walked
// for the memory. dlib keeps each of the model's 120,000 leaves in a block of its own and
// walks a tree and adds its leaf before walking the next, so each of the 7,500 walks
// waits for memory in turn; the 65 MB of leaves are far larger than any cache, and that
// waiting was most of a fit (about 5 ms a face). Here a cascade's trees and leaves lie in
// one array each, and all its trees are walked before their leaves are added, so the
// leaves are fetched side by side.
class ShapePredictor
{
public:
    // Reads the model as dlib writes it; throws when it is damaged.
    explicit ShapePredictor(std::istream &in);

    long pointCount() const { return m_initialShape.size() / 2; }

    // The model's points of the face in `face` of `pixels`, in its pixels.
    std::vector<dlib::point> fit(const dlib::array2d<unsigned char> &pixels, const dlib::rectangle &face) const;

private:
    // A tree's test: go left when the first feature less the second is above the threshold.
    struct Split
    {
        std::uint32_t first;
        std::uint32_t second;
        float threshold;
    };

    // Trees of equal depth, each with its splits level by level and its leaves in order.
    struct Cascade
    {
        std::vector<unsigned long> anchors;
        std::vector<dlib::vector<float, 2>> deltas;
        size_t trees = 0;
        size_t splitsPerTree = 0;
        std::vector<Split> splits;
        std::vector<float> leaves;
    };

    dlib::matrix<float, 0, 1> m_initialShape;
    std::vector<Cascade> m_cascades;

    // The address of the leaf the tree reaches for these features.
    const float *leaf(const Cascade &cascade, size_t tree, const std::vector<float> &features) const;
};
