#include "KorveloCore/Analysis/FaceID.h"

#include "KorveloCore/Analysis/FaceDetector.h"
#include "KorveloCore/Analysis/FaceLandmarks.h"
#include "KorveloCore/Analysis/FingerprintCache.h"
#include "KorveloCore/Analysis/StackPreparer.h"
#include "tests/support/WallClocks.h"

#include <QFile>
#include <QLineF>
#include <QPainter>
#include <QTemporaryDir>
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

TEST(FaceID, FacesAreTrustedByTheirLandmarkConfidence)
{
    EXPECT_EQ(FingerprintCache::minLandmarkConfidence.load(), 0.72);
    const struct
    {
        const char *name;
        std::optional<double> confidence;
        double least;
        bool trusted;
    } rows[] = {
        {"just below the default", 0.71, 0.72, false},
        {"at the default", 0.72, 0.72, true},
        {"well above", 0.95, 0.72, true},
        {"no landmark fit", std::nullopt, 0.72, false},
        {"no fit with the filter off", std::nullopt, 0, true},
        {"a poor fit with the filter off", 0.1, 0, true},
        {"no fit below zero", std::nullopt, -1, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        FaceDetector::Face face;
        face.landmarkConfidence = row.confidence;
        EXPECT_EQ(FaceID::trusted(face, row.least), row.trusted);
    }
}

TEST(FaceID, MatchByEmbeddingTable)
{
    const QRectF box(0, 0, 0.1, 0.1);
    const QRectF far(0.8, 0.8, 0.1, 0.1);
    const float threshold = FaceID::threshold;
    const float secondVote = FaceID::secondVote;
    const float between = (threshold + secondVote) / 2;
    const float below = secondVote - 0.01F;
    const struct
    {
        const char *name;
        QList<IdentifiedFace> candidates;
        std::optional<int> expected;
    } rows[] = {
        {"exactly the threshold", {{far, at(0.2F)}, {far, at(threshold)}}, 1},
        {"between the votes, overlapping by 0.35", {{overlapping(0.35), at(between)}}, 0},
        {"between the votes, overlapping by 0.25", {{overlapping(0.25), at(between)}}, std::nullopt},
        {"below the second vote whatever the overlap", {{box, at(below)}}, std::nullopt},
        {"equal best: the earlier", {{far, at(0.99F)}, {far, at(0.99F)}}, 0},
        {"candidates without embedding are skipped", {{box, std::nullopt}, {far, at(0.99F)}}, 1},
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

// The aligned crop puts the five points where the network expects them: five dots of
// their own colours on a picture turned, scaled and moved come out on the reference points.
TEST(FaceID, AlignedPutsTheFivePointsOnTheReferencePoints)
{
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
    const QList<QPointF> reference = FaceID::alignedPoints(112);
    // Faces about the aligned size and four times as large, which are shrunk first.
    for (const double size : {1.7, 4.0}) {
        QImage picture(1000, 800, QImage::Format_RGB32);
        picture.fill(Qt::black);
        const QTransform placed = QTransform().translate(500, 120).rotate(25).scale(size, size);
        QList<QPointF> points; // fractions, origin bottom left
        {
            QPainter painter(&picture);
            for (int index = 0; index < 5; ++index) {
                const QPointF at = placed.map(reference[index]);
                painter.fillRect(QRectF(at - QPointF(3, 3) * size, QSizeF(6, 6) * size), colours[index]);
                points.append(QPointF(at.x() / picture.width(), 1 - at.y() / picture.height()));
            }
        }
        for (const int side : {112, 150}) {
            const QImage aligned = FaceID::aligned(picture, points, side);
            ASSERT_EQ(aligned.size(), QSize(side, side));
            for (int index = 0; index < 5; ++index) {
                const QPoint at = FaceID::alignedPoints(side)[index].toPoint();
                EXPECT_EQ(aligned.pixelColor(at), colours[index]) << size << " times, " << side << " px, point " << index;
            }
        }
    }
    QImage picture(100, 100, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    const QList<QPointF> points(5, QPointF(0.5, 0.5));
    EXPECT_TRUE(FaceID::aligned(picture, points.first(4), 150).isNull()) << "four points";
    EXPECT_FALSE(FaceID::embedding(picture, points.first(4)).has_value());
    EXPECT_FALSE(FaceID::embedding(picture, QList<QPointF>()).has_value());
}

namespace {

// The demo group photos of the face-api package and how many faces each shows.
const std::pair<const char *, int> groupPhotos[] = {{"sample1.jpg", 3}, {"sample2.jpg", 3}, {"sample3.jpg", 3},
                                                     {"sample4.jpg", 4}, {"sample5.jpg", 5}, {"sample6.jpg", 4}};

// One way of showing a face again: the face `width` pixels wide on a square crop `margin`
// times as wide whose centre lies `shift` face widths off the face's, turned by `turn`
// degrees and its light multiplied by `light`.
struct Variation
{
    const char *name;
    double width;
    double margin;
    QPointF shift;
    double turn;
    double light;
};
const Variation variations[] = {
    {"close crop", 170, 1.8, {0, 0}, 0, 1},
    {"wide crop off centre", 120, 3.2, {0.5, -0.4}, 0, 1},
    {"small", 60, 2.4, {0, 0}, 0, 1},
    {"darker", 140, 2, {-0.2, 0}, 0, 0.55},
    {"brighter", 140, 2, {0, 0.2}, 0, 1.35},
    {"turned left", 140, 2.2, {0, 0}, -14, 1},
    {"turned right", 110, 2.2, {0.2, 0.2}, 14, 1},
};

QImage varied(const QImage &photo, const QRectF &face, const Variation &variation)
{
    const double scale = variation.width / face.width();
    const int side = int(std::lround(variation.margin * variation.width));
    QImage canvas(side, side, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    {
        // The whole photo turned about the crop's centre, so the turn brings in the photo's
        // own surroundings rather than black corners.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(side / 2.0, side / 2.0);
        painter.rotate(variation.turn);
        painter.translate(-(face.center() + variation.shift * face.width()) * scale);
        painter.drawImage(0, 0, photo.scaled(photo.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    for (int y = 0; y < canvas.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(canvas.scanLine(y));
        for (int x = 0; x < canvas.width(); ++x) {
            const auto lit = [&](int value) { return std::min(255, int(std::lround(value * variation.light))); };
            line[x] = qRgb(lit(qRed(line[x])), lit(qGreen(line[x])), lit(qBlue(line[x])));
        }
    }
    return canvas;
}

// The face shown at the variation's place; none when no face with an embedding is there.
std::optional<IdentifiedFace> faceOf(const QImage &picture, const Variation &variation)
{
    // The face's centre as a fraction of the picture, origin bottom left.
    const QPointF expected(0.5 - variation.shift.x() / variation.margin, 0.5 + variation.shift.y() / variation.margin);
    for (const IdentifiedFace &face : FaceID::identify(picture)) {
        if (face.embedding && QLineF(face.box.center(), expected).length() < 0.5 / variation.margin)
            return face;
    }
    return std::nullopt;
}

class FaceIDNetworkTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!FaceID::available() || !FaceDetector::available() || !FaceLandmarks::available())
            GTEST_SKIP() << "the face networks are not installed (scripts/install-deps.sh, libdlib-data)";
    }
};

} // namespace

// The labelled set: every face of the demo photos shown in several ways. Two showings of
// one face are the same person; two faces of one photo are different people (faces of
// different photos may be one person, so they are not labelled).
TEST_F(FaceIDNetworkTest, TellsTheSamePersonFromOthersOnTheLabelledSet)
{
    struct Shown
    {
        int photo;
        int face;
        std::optional<IdentifiedFace> identified;
    };
    QList<Shown> shown;
    for (int photo = 0; photo < int(std::size(groupPhotos)); ++photo) {
        const QImage picture(QStringLiteral(KORVELO_FACE_SAMPLES "/") + QLatin1String(groupPhotos[photo].first));
        const QList<FaceDetector::Face> faces = FaceDetector::find(picture, FaceDetector::minimumScore);
        ASSERT_GE(faces.size(), groupPhotos[photo].second) << groupPhotos[photo].first;
        for (int face = 0; face < groupPhotos[photo].second; ++face) {
            const QRectF box = faces[face].box;
            const QRectF pixels(box.x() * picture.width(), box.y() * picture.height(), box.width() * picture.width(), box.height() * picture.height());
            for (const Variation &variation : variations)
                shown.append({photo, face, faceOf(varied(picture, pixels, variation), variation)});
        }
    }
    int same = 0, sameMatched = 0, different = 0, differentMatched = 0;
    for (int first = 0; first < int(shown.size()); ++first) {
        for (int second = first + 1; second < int(shown.size()); ++second) {
            const Shown &a = shown[first];
            const Shown &b = shown[second];
            if (a.photo != b.photo || !a.identified || !b.identified)
                continue;
            const bool matched = FaceID::match(*a.identified, {*b.identified}) == 0;
            if (a.face == b.face) {
                ++same;
                sameMatched += matched;
            } else {
                ++different;
                differentMatched += matched;
            }
        }
    }
    // The detector's misses are its own tests' business; a few showings may go unfound.
    const auto identified = std::count_if(shown.cbegin(), shown.cend(), [](const Shown &one) { return one.identified.has_value(); });
    EXPECT_GE(identified, 0.9 * double(shown.size())) << identified << " of " << shown.size() << " showings identified";
    EXPECT_GE(sameMatched, 0.95 * same) << sameMatched << " of " << same << " same-person pairs matched";
    EXPECT_LE(differentMatched, 0.02 * different) << differentMatched << " of " << different << " pairs of different people matched";
}

// A pattern the network takes for faces, though no upright landmark fit lands on it (a
// group photo turned on its side), gives no faces unless the filter is off; the faces of
// the labelled photos all stay.
TEST_F(FaceIDNetworkTest, FacesNoLandmarkFitLandsOnAreDropped)
{
    const QImage sideways = QImage(QStringLiteral(KORVELO_FACE_SAMPLES "/sample6.jpg")).transformed(QTransform().rotate(90), Qt::SmoothTransformation);
    const qsizetype found = FaceDetector::find(sideways, FaceDetector::minimumScore).size();
    ASSERT_GE(found, 1) << "the network takes the turned faces for faces";
    EXPECT_TRUE(FaceID::identify(sideways).isEmpty());
    const double least = FingerprintCache::minLandmarkConfidence.exchange(0);
    EXPECT_EQ(FaceID::identify(sideways).size(), found);
    FingerprintCache::minLandmarkConfidence = least;
    for (const auto &[name, faces] : groupPhotos) {
        SCOPED_TRACE(name);
        const QImage picture(QStringLiteral(KORVELO_FACE_SAMPLES "/") + QLatin1String(name));
        EXPECT_GE(FaceID::identify(picture).size(), faces);
    }
}

// Wall clocks the network takes for faces at the ingest's score, which no face's landmarks
// fit, are no trusted faces unless the filter is off.
TEST_F(FaceIDNetworkTest, WallClocksTheNetworkTakesForFacesAreNotTrusted)
{
    const QImage clocks = WallClocks::picture();
    const qsizetype found = FaceDetector::find(clocks, StackPreparer::faceScore).size();
    ASSERT_GE(found, 1) << "the network takes clocks for faces";
    EXPECT_TRUE(FaceID::trustedFaces(clocks, StackPreparer::faceScore).isEmpty());
    const double least = FingerprintCache::minLandmarkConfidence.exchange(0);
    EXPECT_EQ(FaceID::trustedFaces(clocks, StackPreparer::faceScore).size(), found);
    FingerprintCache::minLandmarkConfidence = least;
}

// Faces from 40 pixels wide are told apart; narrower ones are found without an
// embedding, and those under 24 pixels not at all.
TEST_F(FaceIDNetworkTest, SmallFacesHaveNoEmbeddingAndTheSmallestAreDropped)
{
    const QImage picture(QStringLiteral(KORVELO_FACE_SAMPLES "/sample1.jpg"));
    const QList<FaceDetector::Face> faces = FaceDetector::find(picture, FaceDetector::minimumScore);
    ASSERT_FALSE(faces.isEmpty());
    const QRectF box = faces.first().box;
    const QRectF pixels(box.x() * picture.width(), box.y() * picture.height(), box.width() * picture.width(), box.height() * picture.height());
    const struct
    {
        double width;
        bool found;
        bool embedded;
    } rows[] = {{90, true, true}, {30, true, false}, {20, false, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " pixels wide");
        const QImage small = varied(picture, pixels, {"", row.width, 3, {0, 0}, 0, 1});
        const QList<IdentifiedFace> found = FaceID::identify(small);
        ASSERT_EQ(found.size(), row.found ? 1 : 0);
        if (row.found) {
            EXPECT_EQ(found.first().embedding.has_value(), row.embedded);
            EXPECT_EQ(found.first().box.width() * small.width() >= FaceID::smallestIdentifiedFace, row.embedded);
        }
    }
}

// Faces embedded together come out each in its place, as each would alone; a face without
// its five points keeps its place with none.
TEST_F(FaceIDNetworkTest, FacesEmbeddedTogetherGetTheirOwnEmbeddings)
{
    const QImage picture(QStringLiteral(KORVELO_FACE_SAMPLES "/sample4.jpg"));
    QList<QList<QPointF>> points;
    for (const FaceDetector::Face &face : FaceDetector::find(picture, FaceDetector::minimumScore)) {
        QList<QPointF> fromBottom;
        for (const QPointF &point : face.points)
            fromBottom.append(QPointF(point.x(), 1 - point.y()));
        points.append(fromBottom);
    }
    ASSERT_GE(points.size(), 3);
    points.insert(1, {});
    const QList<std::optional<QList<float>>> together = FaceID::embeddings(picture, points);
    ASSERT_EQ(together.size(), points.size());
    for (int index = 0; index < int(points.size()); ++index) {
        SCOPED_TRACE("face " + std::to_string(index));
        const std::optional<QList<float>> alone = FaceID::embedding(picture, points[index]);
        ASSERT_EQ(together[index].has_value(), index != 1);
        ASSERT_EQ(alone.has_value(), index != 1);
        if (alone)
            EXPECT_LT(1 - FaceID::similarity(*alone, *together[index]), 1e-5);
    }
}

// The faces a detector found are embedded together, each in its place as its five points
// alone would be; a face narrower than those told apart, or without its points, gets none.
TEST_F(FaceIDNetworkTest, FoundFacesEmbeddedTogetherKeepTheirPlaces)
{
    const QImage picture(QStringLiteral(KORVELO_FACE_SAMPLES "/sample4.jpg"));
    QList<FaceDetector::Face> faces = FaceDetector::find(picture, FaceDetector::minimumScore);
    ASSERT_GE(faces.size(), 3);
    FaceDetector::Face narrow = faces.first();
    narrow.box.setWidth((FaceID::smallestIdentifiedFace - 1) / picture.width());
    FaceDetector::Face pointless = faces.last();
    pointless.points.clear();
    faces.insert(1, narrow);
    faces.append(pointless);
    const QList<std::optional<QList<float>>> together = FaceID::embeddings(picture, faces);
    ASSERT_EQ(together.size(), faces.size());
    for (int index = 0; index < int(faces.size()); ++index) {
        SCOPED_TRACE("face " + std::to_string(index));
        const bool told = index != 1 && index != int(faces.size()) - 1;
        ASSERT_EQ(together[index].has_value(), told);
        if (!told)
            continue;
        QList<QPointF> fromBottom;
        for (const QPointF &point : faces[index].points)
            fromBottom.append(QPointF(point.x(), 1 - point.y()));
        const std::optional<QList<float>> alone = FaceID::embedding(picture, fromBottom);
        ASSERT_TRUE(alone.has_value());
        EXPECT_LT(1 - FaceID::similarity(*alone, *together[index]), 1e-5);
    }
}

// The weights are read once per process, so each damaged set is tried in a fresh process.
TEST(FaceID, MissingTruncatedOrWronglyShapedWeightsLeaveFacesUnidentified)
{
    const QString installed = QStringLiteral(KORVELO_FACE_SAMPLES "/../face_recognition_model-weights_manifest.json");
    QFile manifestFile(installed);
    QFile weightsFile(QStringLiteral(KORVELO_FACE_SAMPLES "/../face_recognition_model.bin"));
    if (!manifestFile.open(QIODevice::ReadOnly) || !weightsFile.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "the face-embedding weights are not installed (scripts/install-deps.sh)";
    const QByteArray manifest = manifestFile.readAll();
    const QByteArray weights = weightsFile.readAll();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct
    {
        const char *name;
        QByteArray manifest;
        std::optional<QByteArray> weights;
        bool available;
    } rows[] = {
        {"as installed", manifest, weights, true},
        {"the weight file missing", manifest, std::nullopt, false},
        {"the weight file cut short", manifest, weights.left(weights.size() / 2), false},
        // The first convolution's filters read as 32 channels to 3 instead of 3 to 32: as many
        // bytes, the wrong shape.
        {"a convolution of the wrong shape", QByteArray(manifest).replace("[7,7,3,32]", "[7,7,32,3]"), weights, false},
    };
    QImage grey(640, 480, QImage::Format_RGB32);
    grey.fill(Qt::gray);
    const QList<QPointF> points{{0.4, 0.6}, {0.6, 0.6}, {0.5, 0.5}, {0.42, 0.4}, {0.58, 0.4}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        QFile copy(dir.filePath(QStringLiteral("face_recognition_model-weights_manifest.json")));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(row.manifest);
        copy.close();
        if (row.weights) {
            QFile bin(dir.filePath(QStringLiteral("face_recognition_model.bin")));
            ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
            bin.write(*row.weights);
        }
        EXPECT_EXIT(
            {
                qputenv("KV_SFACE", QFile::encodeName(copy.fileName()));
                const bool available = FaceID::available() && FaceID::embedding(grey, points).has_value();
                // std::exit runs no destructors: the child removes its own copy of the weights.
                dir.remove();
                std::exit(available == row.available ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}
