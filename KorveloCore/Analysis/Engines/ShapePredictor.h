#pragma once

#include <dlib/image_processing/shape_predictor.h>

#include <istream>
#include <vector>

// dlib's shape predictor inside the analysis module (LazyModule), read from its file and
// run the way dlib runs it, with the same sums in the same order, but in two sweeps per
// cascade: first every tree's leaf, then their sum. dlib walks a tree and adds its leaf
// before walking the next, so each of the 7,500 walks waits for the memory of the one
// before; the 65 MB of leaves are far larger than any cache, and that waiting was most of
// a fit (about 5 ms a face). Walked apart, the trees' memory is fetched side by side.
class ShapePredictor
{
public:
    // Reads the model as dlib writes it; throws when it is damaged.
    explicit ShapePredictor(std::istream &in);

    long pointCount() const { return m_initialShape.size() / 2; }

    // The model's points of the face in `face` of `pixels`, in its pixels.
    std::vector<dlib::point> fit(const dlib::array2d<unsigned char> &pixels, const dlib::rectangle &face) const;

private:
    static constexpr size_t cacheLine = 64;

    dlib::matrix<float, 0, 1> m_initialShape;
    std::vector<std::vector<dlib::impl::regression_tree>> m_forests;
    std::vector<std::vector<unsigned long>> m_anchors;
    std::vector<std::vector<dlib::vector<float, 2>>> m_deltas;

    // dlib reads the model without checking how its parts refer to each other; the fit
    // indexes by those references, so a file that breaks them is refused.
    bool consistent() const;
};
