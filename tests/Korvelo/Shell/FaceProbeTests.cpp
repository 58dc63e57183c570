/*
 * Checks the probe that looks for faces in one picture file, prints a single line about them and
 * returns an exit status. Two tests give FaceProbe::run an Engine made of lambdas, one returning
 * faces for an image and one telling whether the model is there, so their results don't hang on
 * installed models. The last test uses the standard engine on a real photo and is skipped where
 * the detector or the photo is not installed.
 */
#include "Korvelo/Shell/SelfTests/FaceProbe.h"

#include "KorveloCore/Analysis/FaceDetector.h"
#include "KorveloCore/Analysis/FaceID.h"

#include "tests/support/Fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(FaceProbe, TheLineGivesModelFacesEmbeddingsAndTime)
{
    EXPECT_EQ(FaceProbe::line(true, 2, 2, 153), QStringLiteral("SFace loaded: true; faces 2, with embedding 2; 153 ms"));
    EXPECT_EQ(FaceProbe::line(false, 3, 0, 0), QStringLiteral("SFace loaded: false; faces 3, with embedding 0; 0 ms"));
}

// Only whether the model loaded decides the exit status; a file that is no image is
// probed as an image without faces.
TEST(FaceProbe, ExitsByTheModelAlone)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no picture here");
    file.close();

    // Staying at 0 shows that the engine isn't even asked about a file that can't be read as an
    // image.
    int identified = 0;
    FaceProbe::Engine loaded{[&](const QImage &) {
                                 ++identified;
                                 return QList<FaceProbe::Face>{};
                             },
                             [] { return true; }};
    EXPECT_EQ(FaceProbe::run(text, loaded), 0);
    EXPECT_EQ(identified, 0);
    // With the standard engine the status depends on the machine: 0 where the FaceID model is
    // available, otherwise 1, though the file doesn't exist in either case.
    EXPECT_EQ(FaceProbe::run(dir.filePath(QStringLiteral("missing.jpg")), FaceProbe::standardEngine()), FaceID::available() ? 0 : 1);
}

// A real photo reaches the engine at most 2048 pixels on its long side, and the line
// counts the faces and those with an embedding.
TEST(FaceProbe, ProbesAPhotoAtMost2048PixelsLong)
{
    QTemporaryDir dir;
    Fixtures::JpegFields fields;
    // The width of 3000 must come down to 2048, which brings the height of 1000 to about 683.
    fields.size = QSize(3000, 1000);
    const QString photo = Fixtures::writeJpeg(dir.path(), QStringLiteral("wedding.jpg"), fields);

    QSize seen;
    // Two faces but only one embedding, so the line's two counts differ and can't be mistaken for
    // each other.
    FaceProbe::Engine engine{[&](const QImage &image) {
                                 seen = image.size();
                                 return QList<FaceProbe::Face>{{QRectF(0.1, 0.1, 0.2, 0.2), QList<float>{0.5f}},
                                                               {QRectF(0.5, 0.1, 0.2, 0.2), std::nullopt}};
                             },
                             [] { return false; }};
    testing::internal::CaptureStdout();
    const int status = FaceProbe::run(photo, engine);
    const QString printed = QString::fromStdString(testing::internal::GetCapturedStdout());

    // Two faces were found, yet the status is 1, because the engine reports its model as not
    // available.
    EXPECT_EQ(status, 1);
    EXPECT_EQ(qMax(seen.width(), seen.height()), 2048);
    // The time varies from run to run, so only the text before and after it is compared.
    EXPECT_TRUE(printed.startsWith(QStringLiteral("SFace loaded: false; faces 2, with embedding 1; "))) << qPrintable(printed);
    EXPECT_TRUE(printed.endsWith(QStringLiteral(" ms\n"))) << qPrintable(printed);
}

TEST(FaceProbe, TheStandardEngineFindsFacesWithTheirEmbeddings)
{
    const QImage photo(QStringLiteral(KORVELO_FACE_SAMPLES "/sample6.jpg"));
    if (!FaceDetector::available() || photo.isNull())
        GTEST_SKIP() << "the face detection model or the face samples are not installed (scripts/install-deps.sh)";
    const FaceProbe::Engine engine = FaceProbe::standardEngine();
    const QList<FaceProbe::Face> faces = engine.identify(photo.scaled(2048, 2048, Qt::KeepAspectRatio));
    EXPECT_GE(faces.size(), 4);
    for (const FaceProbe::Face &face : faces) {
        // From the top: the faces lie in the upper half.
        EXPECT_LT(face.box.y(), 0.5);
        // Detection works without the FaceID model; the faces then simply carry no embedding, so
        // this test needn't be skipped for it.
        ASSERT_EQ(face.embedding.has_value(), FaceID::available());
        if (face.embedding) {
            EXPECT_NEAR(FaceID::similarity(*face.embedding, *face.embedding), 1, 1e-5) << "unit length";
        }
    }
    EXPECT_EQ(engine.available(), FaceID::available());
}
