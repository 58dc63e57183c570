#include "KorveloCore/Analysis/Engines/ShapePredictor.h"

ShapePredictor::ShapePredictor(std::istream &in)
{
    int version = 0;
    dlib::deserialize(version, in);
    if (version != 1)
        throw dlib::serialization_error("not a shape predictor of the expected version");
    dlib::deserialize(m_initialShape, in);
    dlib::deserialize(m_forests, in);
    dlib::deserialize(m_anchors, in);
    dlib::deserialize(m_deltas, in);
    if (!consistent())
        throw dlib::serialization_error("the shape predictor's parts do not fit together");
}

std::vector<dlib::point> ShapePredictor::fit(const dlib::array2d<unsigned char> &pixels, const dlib::rectangle &face) const
{
    dlib::matrix<float, 0, 1> shape = m_initialShape;
    std::vector<float> features;
    std::vector<const dlib::matrix<float, 0, 1> *> leaves;
    for (size_t cascade = 0; cascade < m_forests.size(); ++cascade) {
        dlib::impl::extract_feature_pixel_values(pixels, face, shape, m_initialShape, m_anchors[cascade], m_deltas[cascade], features);
        const std::vector<dlib::impl::regression_tree> &trees = m_forests[cascade];
        leaves.clear();
        for (const dlib::impl::regression_tree &tree : trees) {
            unsigned long leaf = 0;
            const dlib::matrix<float, 0, 1> &values = tree(features, leaf);
            const auto *bytes = reinterpret_cast<const char *>(&values(0));
            for (size_t offset = 0; offset < size_t(values.size()) * sizeof(float); offset += cacheLine)
                __builtin_prefetch(bytes + offset);
            leaves.push_back(&values);
        }
        for (const dlib::matrix<float, 0, 1> *values : leaves)
            shape += *values;
    }
    const dlib::point_transform_affine toPicture = dlib::impl::unnormalizing_tform(face);
    std::vector<dlib::point> points;
    for (long index = 0; index < pointCount(); ++index)
        points.push_back(toPicture(dlib::impl::location(shape, index)));
    return points;
}

bool ShapePredictor::consistent() const
{
    const long values = m_initialShape.size();
    if (values == 0 || values % 2 != 0 || m_anchors.size() != m_forests.size() || m_deltas.size() != m_forests.size())
        return false;
    for (size_t cascade = 0; cascade < m_forests.size(); ++cascade) {
        const size_t features = m_deltas[cascade].size();
        if (m_anchors[cascade].size() != features)
            return false;
        for (const unsigned long anchor : m_anchors[cascade])
            if (anchor >= size_t(values / 2))
                return false;
        for (const dlib::impl::regression_tree &tree : m_forests[cascade]) {
            if (tree.leaf_values.size() != tree.splits.size() + 1)
                return false;
            for (const dlib::impl::split_feature &split : tree.splits)
                if (split.idx1 >= features || split.idx2 >= features)
                    return false;
            for (const dlib::matrix<float, 0, 1> &leaf : tree.leaf_values)
                if (leaf.size() != values)
                    return false;
        }
    }
    return true;
}
