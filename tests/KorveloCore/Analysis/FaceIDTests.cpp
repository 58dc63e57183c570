#include "KorveloCore/Analysis/FaceID.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A unit embedding at `similarity` to the unit vector along the first axis.
QList<float> at(float similarity)
{
    return {similarity, std::sqrt(1 - similarity * similarity), 0};
}

const QList<float> reference{1, 0, 0};

// A face of width 0.1 whose box overlaps the reference box (0, 0, 0.1, 0.1) by `iou`.
QRectF overlapping(double iou)
{
    // Shifted sideways by d: iou = (0.1 - d) / (0.1 + d).
    const double shift = 0.1 * (1 - iou) / (1 + iou);
    return QRectF(shift, 0, 0.1, 0.1);
}

} // namespace

TEST(FaceID, MatchByEmbeddingTable)
{
    const QRectF box(0, 0, 0.1, 0.1);
    const QRectF far(0.8, 0.8, 0.1, 0.1);
    const struct
    {
        const char *name;
        QList<IdentifiedFace> candidates;
        std::optional<int> expected;
    } rows[] = {
        {"exactly the threshold", {{far, at(0.2F)}, {far, at(0.465F)}}, 1},
        {"0.40 overlapping by 0.35", {{overlapping(0.35), at(0.40F)}}, 0},
        {"0.40 overlapping by 0.25", {{overlapping(0.25), at(0.40F)}}, std::nullopt},
        {"0.29 whatever the overlap", {{box, at(0.29F)}}, std::nullopt},
        {"equal best: the earlier", {{far, at(0.8F)}, {far, at(0.8F)}}, 0},
        {"candidates without embedding are skipped", {{box, std::nullopt}, {far, at(0.9F)}}, 1},
        {"none has one: the nearest box", {{far, std::nullopt}, {overlapping(0.5), std::nullopt}}, 1},
        {"once compared, no fallback", {{box, std::nullopt}, {far, at(0.1F)}}, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FaceID::match({box, reference}, row.candidates), row.expected);
    }
}

TEST(FaceID, MatchByPositionWithoutEmbedding)
{
    const QRectF face(0.1, 0.1, 0.1, 0.1);
    const auto candidate = [&](double widthRatio, double widthsAway) {
        const double width = 0.1 * widthRatio;
        const QPointF centre = face.center() + QPointF(0.1 * widthsAway, 0);
        return IdentifiedFace{QRectF(centre.x() - width / 2, centre.y() - width / 2, width, width), std::nullopt};
    };
    const struct
    {
        const char *name;
        IdentifiedFace candidate;
        bool found;
    } rows[] = {
        {"1.5 times as wide, 3 face widths away", candidate(1.5, 3), true},
        {"1.5 times as wide, 3.8 face widths away", candidate(1.5, 3.8), false},
        {"exactly twice as wide", candidate(2, 0.5), false},
        {"exactly half as wide", candidate(0.5, 0.5), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FaceID::match({face, std::nullopt}, {row.candidate}).has_value(), row.found);
    }
    EXPECT_EQ(FaceID::match({face, std::nullopt}, {candidate(1, 2), candidate(1, 1), candidate(1, 1)}), 1) << "the nearest, earliest on a tie";
}

TEST(FaceID, SimilarityTransformAndScores)
{
    const QList<QPointF> reference{{38.2946, 51.6963}, {73.5318, 51.5014}, {56.0252, 71.7366}, {41.5493, 92.3655}, {70.7299, 92.2041}};
    EXPECT_TRUE(FaceID::similarityTransform(reference, reference).isIdentity());
    EXPECT_TRUE(FaceID::similarityTransform(QList<QPointF>(5, QPointF(3, 4)), reference).isIdentity()) << "coinciding points";
    // Turned a quarter, doubled and moved: found again exactly.
    const QTransform known = QTransform().translate(10, -5).rotate(90).scale(2, 2);
    QList<QPointF> moved;
    for (const QPointF &point : reference)
        moved.append(known.map(point));
    const QTransform found = FaceID::similarityTransform(reference, moved);
    for (const QPointF &point : reference) {
        EXPECT_NEAR(found.map(point).x(), known.map(point).x(), 1e-9);
        EXPECT_NEAR(found.map(point).y(), known.map(point).y(), 1e-9);
    }
    EXPECT_FLOAT_EQ(FaceID::similarity({0.6F, 0.8F}, {0.6F, 0.8F, 5}), 1.0F);
    EXPECT_EQ(FaceID::similarity({}, {1}), 0);
    EXPECT_DOUBLE_EQ(FaceID::overlap(QRectF(0, 0, 1, 1), QRectF(1, 0, 1, 1)), 0);
}
