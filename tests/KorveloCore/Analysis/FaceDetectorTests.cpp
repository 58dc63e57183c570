#include "KorveloCore/Analysis/FaceDetector.h"
#include "KorveloCore/Analysis/FaceLandmarks.h"
#include "KorveloCore/Analysis/FrameAnalyzer.h"
#include "tests/support/GroupBackRow.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Group photos from the face-api package's demo, with the faces a person counts in them.
struct Sample
{
    const char *name;
    int faces;
};
constexpr Sample samples[] = {{"sample1.jpg", 3}, {"sample2.jpg", 3}, {"sample3.jpg", 3},
                              {"sample4.jpg", 4}, {"sample5.jpg", 5}, {"sample6.jpg", 4}};

QImage sample(const char *name)
{
    return QImage(QStringLiteral(KORVELO_FACE_SAMPLES "/") + QLatin1String(name));
}

// The picture drawn centred on a black canvas of `size`, scaled to fit.
QImage onCanvas(const QImage &picture, QSize size)
{
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    const QImage fitted = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter(&canvas).drawImage((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2, fitted);
    return canvas;
}

// Whether one of the faces lies where a face was drawn (`drawn`, picture pixels): the
// network's box for a small face sits a little apart from the one it drew round the face
// large, so the same face is centred in it, about as wide.
bool foundAt(const QList<FaceDetector::Face> &faces, const QRectF &drawn, QSize size)
{
    const QRectF fraction(drawn.x() / size.width(), drawn.y() / size.height(), drawn.width() / size.width(), drawn.height() / size.height());
    return std::any_of(faces.cbegin(), faces.cend(), [&](const FaceDetector::Face &one) {
        const double ratio = one.box.width() / fraction.width();
        return fraction.contains(one.box.center()) && ratio > 0.5 && ratio < 2;
    });
}

class FaceDetectorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!FaceDetector::available() || sample("sample1.jpg").isNull())
            GTEST_SKIP() << "the face detection model or the face samples are not installed (scripts/install-deps.sh)";
    }
};

} // namespace

// Every shape a caller hands in is searched: the 4:3 and square pictures of phones and
// Micro Four Thirds cameras and portrait frames as well as 3:2 ones.
TEST_F(FaceDetectorTest, FindsTheFacesOfGroupPhotosOfEveryShapeBestFirst)
{
    const QList<QSize> shapes{{2048, 1365}, {2048, 1536}, {1376, 2048}, {2048, 2048}};
    for (const Sample &row : samples) {
        // Every photo as a camera's 3:2 frame, one of them in every other shape too.
        for (const QSize shape : &row == samples ? shapes : shapes.first(1)) {
            SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(shape.width()) + " x " + std::to_string(shape.height()));
            const QImage picture = onCanvas(sample(row.name), shape);
            const QList<FaceDetector::Face> faces = FaceDetector::find(picture, FaceDetector::minimumScore);
            // One pattern that is no face may pass in a crowded photo; no face is missed.
            EXPECT_GE(faces.size(), row.faces);
            EXPECT_LE(faces.size(), row.faces + 1);
            for (int index = 1; index < int(faces.size()); ++index)
                EXPECT_GE(faces[index - 1].score, faces[index].score);
            for (const FaceDetector::Face &face : faces) {
                EXPECT_GE(face.box.width() * picture.width(), FaceDetector::smallestFace);
                EXPECT_EQ(face.points.size(), 5);
                EXPECT_TRUE(face.box.contains(face.points[2])) << "the nose tip lies in the box";
                EXPECT_GT(face.lum, 0);
            }
        }
    }
}

// A face is found where it lies, with its box there: in the middle of a 2048-pixel picture
// (where the finest search is split in two), beside the split, near each edge and corner.
TEST_F(FaceDetectorTest, FindsEachFaceOfAPhotoWhereverItLiesInThePicture)
{
    const QImage photo = sample("sample4.jpg");
    const QList<FaceDetector::Face> known = FaceDetector::find(photo, FaceDetector::minimumScore);
    ASSERT_GE(known.size(), 4);
    const QSize size(2048, 1536);
    const QPointF spots[] = {{0.5, 0.5}, {0.44, 0.3}, {0.56, 0.7}, {0.05, 0.06}, {0.94, 0.92}, {0.5, 0.05}, {0.04, 0.5}};
    for (const int width : {96, 140}) {
        for (int face = 0; face < 4; ++face) {
            const QRectF box(known[face].box.x() * photo.width(), known[face].box.y() * photo.height(), known[face].box.width() * photo.width(),
                             known[face].box.height() * photo.height());
            const double scale = width / box.width();
            const QImage scaled = photo.scaled(photo.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            for (const QPointF spot : spots) {
                SCOPED_TRACE("face " + std::to_string(face) + ", " + std::to_string(width) + " px at " + std::to_string(spot.x()) + ", " + std::to_string(spot.y()));
                QImage picture(size, QImage::Format_RGB32);
                picture.fill(Qt::black);
                const QPointF offset = QPointF(spot.x() * size.width(), spot.y() * size.height()) - box.center() * scale;
                QPainter(&picture).drawImage(offset, scaled);
                const QRectF expected(box.topLeft() * scale + offset, box.size() * scale);
                EXPECT_TRUE(foundAt(FaceDetector::find(picture, FaceDetector::minimumScore), expected, size));
            }
        }
    }
}

// The back row of a group photo, faces of 24 to 40 pixels in a 2048-pixel picture, is found
// by a closer look where the picture's finest search sees what may be small faces. Each look
// at a face that small measures it up to a sixth too narrow or too wide: the face drawn 24.8
// pixels wide, measured 23.4 by its best-scored look, was dropped as narrower than the
// smallest face kept, and the wider looks with it.
TEST_F(FaceDetectorTest, FindsTheBackRowOfAGroupDownTo24Pixels)
{
    QList<QRectF> drawn;
    const QImage picture = GroupBackRow::picture(drawn);
    const QList<FaceDetector::Face> faces = FaceDetector::find(picture, FaceDetector::minimumScore);
    ASSERT_EQ(drawn.size(), GroupBackRow::faces);
    for (const QRectF &face : std::as_const(drawn))
        EXPECT_TRUE(foundAt(faces, face, picture.size())) << face.width() << " px at " << face.x() << ", " << face.y();
    // Two neighbours' faces, cut by the edges of their crops, may be found as well.
    EXPECT_LE(faces.size(), drawn.size() + 2);
}

TEST_F(FaceDetectorTest, PicturesWithoutFacesGiveNone)
{
    QImage black(2048, 1365, QImage::Format_RGB32);
    black.fill(Qt::black);
    QImage thin(1, 10000, QImage::Format_RGB32);
    thin.fill(Qt::white);
    for (const QImage &picture : {QImage(), black, thin})
        EXPECT_TRUE(FaceDetector::find(picture, FaceDetector::minimumScore).isEmpty());
}

TEST(FaceDetector, SuppressionKeepsTheBetterOfBoxesOverlappingMoreThanThreeTenths)
{
    // Boxes of 5 pixels' height overlapping sideways: intersection over union 31/100 and 30/100.
    const struct
    {
        const char *name;
        QList<QRectF> boxes;
        QList<int> kept;
    } rows[] = {
        {"IoU 0.31: the same face", {QRectF(0, 0, 13.1, 5), QRectF(6.9, 0, 13.1, 5)}, {0}},
        {"IoU exactly 0.3: two faces", {QRectF(0, 0, 13, 5), QRectF(7, 0, 13, 5)}, {0, 1}},
        {"apart", {QRectF(0, 0, 10, 10), QRectF(20, 0, 10, 10)}, {0, 1}},
        {"a third box like the first", {QRectF(0, 0, 10, 10), QRectF(30, 0, 10, 10), QRectF(1, 0, 10, 10)}, {0, 1}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FaceDetector::suppress(row.boxes), row.kept);
    }
}

TEST(FaceDetector, QualityIsSampledOnePixelInsideThePicture)
{
    QImage picture(100, 80, QImage::Format_RGB32);
    picture.fill(QColor(100, 100, 100));
    QPainter(&picture).fillRect(0, 0, 100, 1, Qt::white); // the top row, never sampled
    const struct
    {
        const char *name;
        QRectF box;
        FaceDetector::Quality expected;
    } rows[] = {
        {"a flat grey face", QRectF(10, 10, 30, 30), {100, 0, 0}},
        {"touching the top edge samples from row 1, the white row 0 its upper neighbour", QRectF(10, -5, 30, 30), {100, 0, 155.0F / 24}},
        {"outside the picture", QRectF(200, 10, 30, 30), {0, 0, 0}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const FaceDetector::Quality measured = FaceDetector::quality(picture, row.box);
        EXPECT_NEAR(measured.lum, row.expected.lum, 0.01);
        EXPECT_NEAR(measured.contrast, row.expected.contrast, 0.01);
        EXPECT_NEAR(measured.sharpness, row.expected.sharpness, 0.01);
    }
}

// A face 100 pixels wide: the fit's eyes, nose tip and mouth corners, and the network's
// eyes, nose tip and mouth centre where they agree with them.
TEST(FaceDetector, LandmarkConfidenceFallsAsTheFitLeavesTheNetworksPoints)
{
    const QList<QPointF> fitted{{30, 40}, {70, 40}, {50, 60}, {35, 80}, {65, 80}};
    const QList<QPointF> agreeing{{30, 40}, {70, 40}, {50, 60}, {50, 80}};
    const auto moved = [&](QPointF by) {
        QList<QPointF> points;
        for (const QPointF &point : agreeing)
            points.append(point + by);
        return points;
    };
    const struct
    {
        const char *name;
        QList<QPointF> detected;
        double least;
        double most;
    } rows[] = {
        {"the same points", agreeing, 1, 1},
        {"a few pixels apart, as on real faces", moved({3, -2}), 0.95, 0.97},
        {"a third of the face apart", moved({33, 0}), 0, 0.7},
        {"the whole face apart", moved({0, 100}), 0, 0},
        {"the mouth on the nose", {{30, 40}, {70, 40}, {50, 60}, {50, 60}}, 0.94, 0.96},
        {"a point missing", agreeing.first(3), 0, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const double confidence = FaceDetector::landmarkConfidence(fitted, row.detected, 100);
        EXPECT_GE(confidence, row.least);
        EXPECT_LE(confidence, row.most);
    }
    EXPECT_EQ(FaceDetector::landmarkConfidence(fitted.first(4), agreeing, 100), 0) << "four fitted points";
    EXPECT_EQ(FaceDetector::landmarkConfidence(fitted, agreeing, 0), 0) << "no width";
}

// The model is loaded once per process, so each damaged one is tried in a fresh process.
TEST(FaceDetector, AMissingOrDamagedModelFindsNothing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir dir;
    const QString truncated = dir.filePath(QStringLiteral("BlazeFace256.onnx"));
    QFile model(truncated);
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.write(QByteArray(4096, '\x08'));
    model.close();
    QImage grey(640, 480, QImage::Format_RGB32);
    grey.fill(Qt::gray);
    for (const QString &path : {dir.filePath(QStringLiteral("missing.onnx")), truncated}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EXIT(
            {
                qputenv("KV_YUNET", QFile::encodeName(path));
                const bool unavailable = !FaceDetector::available() && FaceDetector::find(grey, 0).isEmpty();
                std::exit(unavailable ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}

// The landmark fit on the detector's faces: open eyes measured, the five points in place.
TEST_F(FaceDetectorTest, TheLandmarkFitMeasuresTheEyesOfEachFace)
{
    if (!FaceLandmarks::available())
        GTEST_SKIP() << "the face landmark model is not installed (libdlib-data)";
    const QImage picture = sample("sample6.jpg").scaled(2048, 2048, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QList<FrameAnalyzer::FoundFace> faces = FrameAnalyzer::detectedFaces(picture);
    ASSERT_GE(faces.size(), 4);
    for (const FrameAnalyzer::FoundFace &face : faces) {
        const std::optional<float> openness = FrameAnalyzer::eyeOpenness(face.eyes);
        ASSERT_TRUE(openness.has_value());
        // Open eyes in a smiling group photo: taller than a line, flatter than a circle.
        EXPECT_GT(*openness, 0.1F);
        EXPECT_LT(*openness, 0.7F);

        const QRectF pixels(face.box.x() * picture.width(), (1 - face.box.bottom()) * picture.height(),
                            face.box.width() * picture.width(), face.box.height() * picture.height());
        const QList<QPointF> five = FaceLandmarks::fivePoints(FaceLandmarks::fit(picture, pixels).value());
        ASSERT_EQ(five.size(), 5);
        EXPECT_LT(five[0].x(), five[1].x());
        EXPECT_LT(five[3].x(), five[4].x());
        EXPECT_LT(std::max(five[0].y(), five[1].y()), five[2].y()) << "the eyes above the nose tip";
        EXPECT_LT(five[2].y(), std::min(five[3].y(), five[4].y())) << "the nose tip above the mouth corners";
    }
}
