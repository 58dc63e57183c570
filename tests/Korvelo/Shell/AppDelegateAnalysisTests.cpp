#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/ContactSheet/Library/LibraryServices.h"
#include "Korvelo/IngestModel/Video/IngestServices.h"
#include "Korvelo/FindCommands/FindCommands.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "KorveloCore/Analysis/FaceDetector.h"
#include "KorveloCore/Analysis/FaceID.h"
#include "KorveloCore/Analysis/FaceStore.h"
#include "KorveloCore/Analysis/FingerprintCache.h"
#include "KorveloCore/Projects/Project.h"
#include "tests/support/PrintedWords.h"
#include "tests/support/Wait.h"

#include <QDir>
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

// The launch gives an ingest its stack preparation, which a sheet of the same folder
// waits for, and a project's find its words from the project's faces file.
TEST(AppDelegateAnalysis, IngestsPrepareStacksForSheetsAndProjectsFindTheirWords)
{
    AppDelegate delegate({QStringLiteral("/usr/bin/korvelo"), QStringLiteral("--autotest")});
    delegate.didFinishLaunching();
    QTemporaryDir root;
    const QString photo = root.filePath(QStringLiteral("Shoot/IMG_0001.JPG"));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("Shoot"))));
    ASSERT_TRUE(PrintedWords::picture({320, 200}, {"RSVP"}).save(photo));

    const std::shared_ptr<IngestServices::StackPreparation> preparation = IngestServices::current().stackPreparer(1, false);
    ASSERT_TRUE(preparation);
    preparation->add(photo);
    const std::shared_ptr<Fingerprints::Preparation> waited =
        LibraryServices::current().runningPreparation(root.filePath(QStringLiteral("Shoot")));
    ASSERT_TRUE(waited) << "the sheet finds the ingest's preparation";
    bool ended = false;
    waited->finish([&ended] { ended = true; });
    EXPECT_TRUE(Wait::until([&] { return ended; }));
    EXPECT_EQ(waited->done(), 1);
    // The ingest's preparation ends on a worker: a test that left before it would leave it
    // running while the process's statics are destroyed, which the program's quit waits for.
    bool ingestEnded = false;
    preparation->finish([&ingestEnded] { ingestEnded = true; });
    EXPECT_TRUE(Wait::until([&] { return ingestEnded; }));

    Project project;
    project.folder = root.path();
    FaceStore(root.path()).append({PhotoFaces{QStringLiteral("Shoot/IMG_0001.JPG"), 1, 0, 320, 200, {},
                                              QList<StoredText>{StoredText(QStringLiteral("RSVP"), 0.9F, {0, 0, 1, 1})}}});
    ASSERT_TRUE(delegate.main().findCommands().projectWords);
    EXPECT_EQ(delegate.main().findCommands().projectWords(project, photo), QStringList{QStringLiteral("RSVP")});
}

// The preview window's faces are the detector's with their embeddings: the face strip and
// the zoom see them.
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
        ASSERT_EQ(face.embedding.has_value(), FaceID::available()) << "every face is large enough to be told apart";
        if (face.embedding) {
            EXPECT_EQ(face.embedding->size(), 128);
        }
    }
}
