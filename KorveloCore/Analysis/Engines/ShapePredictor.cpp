/*
 * Reads a dlib shape model into flat arrays and fits its points to a face. The constructor checks
 * every index and size the fit will rely on, so the fitting loops run without bounds checks of
 * their own. A fit starts from the initial shape and takes the cascades in file order, each one
 * correcting the shape the one before it left. Nothing is written to the model after construction.
 */
#include "KorveloCore/Analysis/Engines/ShapePredictor.h"

namespace {

constexpr size_t cacheLine = 64;

// dlib reads the model without checking how its parts refer to each other; the fit indexes
// by those references, so a file that breaks them is refused.
void check(bool holds)
{
    if (!holds)
        throw dlib::serialization_error("the shape predictor's parts do not fit together");
}

} // namespace

ShapePredictor::ShapePredictor(std::istream &in)
{
    int version = 0;
    dlib::deserialize(version, in);
    if (version != 1)
        throw dlib::serialization_error("not a shape predictor of the expected version");
    std::vector<std::vector<dlib::impl::regression_tree>> forests;
    std::vector<std::vector<unsigned long>> anchors;
    std::vector<std::vector<dlib::vector<float, 2>>> deltas;
    dlib::deserialize(m_initialShape, in);
    dlib::deserialize(forests, in);
    dlib::deserialize(anchors, in);
    dlib::deserialize(deltas, in);
    const long values = m_initialShape.size();
    // The shape holds x and y for each point, so its length must be even; the equal counts let one
    // index serve all three lists below.
    check(values > 0 && values % 2 == 0 && anchors.size() == forests.size() && deltas.size() == forests.size());
    for (size_t index = 0; index < forests.size(); ++index) {
        // The anchors and deltas are moved out here, so the checks below must read them from the
        // cascade.
        Cascade cascade{std::move(anchors[index]), std::move(deltas[index]), forests[index].size(), 0, {}, {}};
        const size_t features = cascade.deltas.size();
        check(cascade.anchors.size() == features);
        for (const unsigned long anchor : cascade.anchors)
            check(anchor < size_t(values / 2));
        if (!forests[index].empty())
            cascade.splitsPerTree = forests[index].front().splits.size();
        for (dlib::impl::regression_tree &tree : forests[index]) {
            // One more leaf than splits is what a full binary tree has, and the equal counts let a
            // tree be found by multiplication alone.
            check(tree.splits.size() == cascade.splitsPerTree && tree.leaf_values.size() == cascade.splitsPerTree + 1);
            for (const dlib::impl::split_feature &split : tree.splits) {
                check(split.idx1 < features && split.idx2 < features);
                cascade.splits.push_back({std::uint32_t(split.idx1), std::uint32_t(split.idx2), split.thresh});
            }
            for (const dlib::matrix<float, 0, 1> &leaf : tree.leaf_values) {
                check(leaf.size() == values);
                cascade.leaves.insert(cascade.leaves.end(), leaf.begin(), leaf.end());
            }
            // Let go of dlib's copy tree by tree, so the model is not held twice.
            tree = {};
        }
        m_cascades.push_back(std::move(cascade));
    }
}

const float *ShapePredictor::leaf(const Cascade &cascade, size_t tree, const std::vector<float> &features) const
{
    // A tree's nodes are numbered level by level: node n's children are 2n + 1 and 2n + 2.
    const Split *splits = cascade.splits.data() + tree * cascade.splitsPerTree;
    size_t node = 0;
    while (node < cascade.splitsPerTree) {
        const Split &split = splits[node];
        node = features[split.first] - features[split.second] > split.threshold ? 2 * node + 1 : 2 * node + 2;
    }
    // Leaves are numbered on from the splits: with 15 splits the walk ends at a node from 15 to
    // 30, which gives leaf 0 to 15 within the tree.
    const size_t leafIndex = tree * (cascade.splitsPerTree + 1) + node - cascade.splitsPerTree;
    return cascade.leaves.data() + leafIndex * size_t(m_initialShape.size());
}

std::vector<dlib::point> ShapePredictor::fit(const dlib::array2d<unsigned char> &pixels, const dlib::rectangle &face) const
{
    const size_t values = size_t(m_initialShape.size());
    dlib::matrix<float, 0, 1> shape = m_initialShape;
    std::vector<float> features;
    std::vector<const float *> leaves;
    for (size_t index = 0; index < m_cascades.size(); ++index) {
        const Cascade &cascade = m_cascades[index];
        // Pixels are sampled relative to the current shape, so this has to run again after each
        // cascade's sums.
        dlib::impl::extract_feature_pixel_values(pixels, face, shape, m_initialShape, cascade.anchors, cascade.deltas, features);
        leaves.clear();
        for (size_t tree = 0; tree < cascade.trees; ++tree) {
            const float *reached = leaf(cascade, tree, features);
            const auto *bytes = reinterpret_cast<const char *>(reached);
            // With 68 points a leaf is 136 floats, or 544 bytes, so nine prefetches are issued.
            for (size_t offset = 0; offset < values * sizeof(float); offset += cacheLine)
                __builtin_prefetch(bytes + offset);
            leaves.push_back(reached);
        }
        // Adding late changes no result, since this cascade's features were read before any of its
        // leaves were added.
        float *sum = &shape(0);
        for (const float *reached : leaves)
            for (size_t value = 0; value < values; ++value)
                sum[value] += reached[value];
    }
    // The shape is kept relative to the face box: with edges at 100 and 200, an x of 0.25 becomes
    // 125.
    const dlib::point_transform_affine toPicture = dlib::impl::unnormalizing_tform(face);
    std::vector<dlib::point> points;
    for (long index = 0; index < pointCount(); ++index)
        points.push_back(toPicture(dlib::impl::location(shape, index)));
    return points;
}
