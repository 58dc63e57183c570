#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/ContactSheet/Library/LibraryServices.h"
#include "Korvelo/MainWindow/FindCommands.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "KorveloCore/Analysis/FaceDetector.h"
#include "KorveloCore/Analysis/FingerprintCache.h"
#include "tests/support/PrintedWords.h"
#include "tests/support/Wait.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

// The launch puts the photo-analysis engine behind the sheets' stacking and the find's
// words in photos.
TEST(AppDelegateAnalysis, SheetsStackOnRealPrintsAndFindsReadWordsInPhotos)
{
    AppDelegate delegate({QStringLiteral("/usr/bin/korvelo"), QStringLiteral("--autotest")});
    delegate.didFinishLaunching();

    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QDateTime shot(QDate(2026, 6, 20), QTime(14, 0), QTimeZone::utc());
    const FingerprintCache::Entry entry{shot, FingerprintCache::featurePrint(picture), FingerprintCache::version};
    const Fingerprints::Entry burst = entry;
    EXPECT_EQ(LibraryServices::current().stacks({burst, burst}), (QList<QList<int>>{{0, 1}}));
    EXPECT_NE(LibraryServices::current().fingerprintCache(QStringLiteral("/srv/shoot"))->compute(QStringLiteral("/srv/shoot/none.JPG")), std::nullopt)
        << "an entry with its date even for a vanished photo";

    QTemporaryDir dir;
    const QString sign = dir.filePath(QStringLiteral("sign.jpg"));
    ASSERT_TRUE(PrintedWords::picture({1600, 1000}, {"JUST MARRIED"}).save(sign, "JPG", 92));
    ASSERT_TRUE(delegate.main().findCommands().readPhotoWords);
    const std::optional<QStringList> words = delegate.main().findCommands().readPhotoWords(sign);
    ASSERT_TRUE(words.has_value());
    EXPECT_EQ(words->join(QLatin1Char(' ')).simplified(), QStringLiteral("JUST MARRIED"));
}

// The preview window's faces are the detector's: the face strip and the zoom see them.
TEST(AppDelegateAnalysis, ThePreviewFindsTheFacesOfAPhoto)
{
    const QString photo = QStringLiteral(KORVELO_FACE_SAMPLES "/sample4.jpg");
    if (!FaceDetector::available() || !QFile::exists(photo))
        GTEST_SKIP() << "the face detection model or the face samples are not installed (scripts/install-deps.sh)";
    AppDelegate delegate({QStringLiteral("/usr/bin/korvelo"), QStringLiteral("--autotest")});
    delegate.didFinishLaunching();
    std::optional<FaceFinder::Found> found;
    delegate.main().loupeTools().faces().find(photo, [&](const FaceFinder::Found &result) { found = result; });
    ASSERT_TRUE(Wait::until([&] { return found.has_value(); }, std::chrono::seconds(60)));
    EXPECT_GE(found->faces.size(), 4);
    for (const IdentifiedFace &face : found->faces) {
        // Measured from the bottom: the four faces lie in the photo's upper half.
        EXPECT_GT(face.box.y(), 0.4);
        EXPECT_EQ(face.embedding, std::nullopt) << "no embedding network in this build";
    }
}
