/*
 * Checks that copies made by an ingest are fingerprinted and searched for faces and words ahead of
 * the contact sheet that will show them. The first two tests use the preparation directly: copies
 * go in with add(), and finish() reports once when the work is over. The last runs a whole ingest
 * from a small mounted card and opens a sheet on the copies while their preparation is still
 * registered. For that, the fixture puts the real preparation, caches and stacking into the
 * process-wide services, and a wrapper keeps the run's finish() from reaching the preparation
 * until the test releases it.
 */
#include "Korvelo/Shell/IngestStackPreparation.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Library/LibraryServices.h"
#include "Korvelo/IngestModel/Video/IngestServices.h"
#include "KorveloCore/Analysis/FaceDetector.h"
#include "KorveloCore/Analysis/FaceStore.h"
#include "KorveloCore/Analysis/FingerprintCache.h"
#include "KorveloCore/Analysis/StackPreparer.h"
#include "KorveloCore/Projects/Project.h"
#include "tests/Korvelo/IngestModel/RunFixture.h"
#include "tests/support/BurstFrames.h"
#include "tests/support/PrintedWords.h"
#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The folders are made first, since QFile::copy creates none. It also refuses to overwrite, so
// each target must be new.
QString copyPhoto(const QString &target)
{
    QDir().mkpath(QFileInfo(target).path());
    EXPECT_TRUE(QFile::copy(QStringLiteral("/usr/share/backgrounds/mate/nature/Dune.jpg"), target));
    return target;
}

// The run's preparation, whose ending the test holds back: the copying is over while the
// preparation is still registered, as when a photographer opens the copies at once.
class HeldPreparation final : public IngestServices::StackPreparation
{
public:
    explicit HeldPreparation(std::shared_ptr<StackPreparation> real) : m_real(std::move(real)) {}

    void add(const QString &copy) override { m_real->add(copy); }
    std::pair<int, int> progress() const override { return m_real->progress(); }
    void speedUp(int threads) override { m_real->speedUp(threads); }
    // Only stores the callback: the real preparation does not hear that the copying is over until
    // release() passes the call on.
    void finish(std::function<void()> done) override { held = std::move(done); }
    bool collectsFaces() const override { return m_real->collectsFaces(); }

    // The exchange empties the field before the real finish() is called, so the run's callback is
    // handed on once.
    void release() { m_real->finish(std::exchange(held, nullptr)); }

    // Empty until the run calls finish(), which makes it the test's sign that the run has no more
    // copies to add.
    std::function<void()> held;

private:
    std::shared_ptr<StackPreparation> m_real;
};

class IngestStackPreparationRun : public RunFixture
{
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        IngestServices ingest = IngestServices::standIns();
        // The run gets the same object the fixture keeps, so the test can watch and release the
        // preparation that the run itself is using.
        ingest.stackPreparer = [this](int threads, bool faces) {
            preparation = std::make_shared<HeldPreparation>(IngestStackPreparation::make(threads, faces));
            return preparation;
        };
        IngestServices::setCurrent(std::move(ingest));
        LibraryServices library = LibraryServices::standIns();
        library.fingerprintCache = Fingerprints::folderCache;
        library.stacks = Fingerprints::stacks;
        // Lets the sheet find a preparation that is still running for its folder; the wait checked
        // in the test below rests on it.
        library.runningPreparation = Fingerprints::runningPreparation;
        LibraryServices::setCurrent(std::move(library));
        Defaults::standard().setValue("peopleDuringIngest", true);
        // The key holds the camera model that taken() writes into the photos, so the two must be
        // changed together.
        Defaults::standard().setValue("cameraOwners", QVariantMap{{"model:Canon EOS R5", "Ann"}});
    }

    void TearDown() override
    {
        Defaults::standard().remove("peopleDuringIngest");
        LibraryServices::setCurrent(LibraryServices::standIns());
        IngestServices::setCurrent(IngestServices::standIns());
        RunFixture::TearDown();
    }

    // A photo of the card made from a picture, small so that faces and words are found
    // quickly.
    static void photo(const QString &path, const QImage &picture)
    {
        // Fits the picture into a square of 960 and keeps its shape: 1500 by 1000 becomes 960 by
        // 640. A failed assertion here leaves only this helper, not the calling test.
        ASSERT_TRUE(picture.scaled(960, 960, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(path)) << path.toStdString();
    }

    // Every photo of the card as the project's camera took it on the project's day.
    static void taken(const QString &folder)
    {
        // One exiftool call stamps every photo in the folder. Overwriting in place matters, as
        // exiftool otherwise leaves a backup beside each photo, and those would be extra files on
        // the card.
        QProcess exiftool;
        exiftool.start(QStringLiteral("exiftool"), {"-q", "-overwrite_original", "-Make=Canon", "-Model=Canon EOS R5",
                                                    "-DateTimeOriginal=2024:06:14 12:00:00", folder});
        ASSERT_TRUE(exiftool.waitForFinished(60000) && exiftool.exitCode() == 0) << exiftool.readAllStandardError().toStdString();
    }

    // The photos copied below the folder.
    static QStringList photosBelow(const QString &folder)
    {
        QStringList files;
        QDirIterator it(folder, {"*.JPG", "*.DNG", "*.jpg", "*.dng"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        // The directory iterator promises no order; sorting makes the first copy, whose folder the
        // sheet opens, the same on every run.
        files.sort();
        return files;
    }

    // Null until the run asks the services for a preparation, so the test checks the pointer
    // before looking inside.
    std::shared_ptr<HeldPreparation> preparation;
};

} // namespace

// A project's copies are prepared into the project's cache, which all its sheets share,
// with their faces in its faces file; other copies into their own folder's cache.
TEST(IngestStackPreparation, PreparesEachCopyForTheSheetThatWillShowIt)
{
    QTemporaryDir root;
    Project project;
    project.name = QStringLiteral("Wedding");
    project.folder = root.filePath("Wedding");
    QDir().mkpath(project.folder);
    project.save();
    const QString inProject = copyPhoto(root.filePath("Wedding/RAW/Day 1/A.jpg"));
    const QString loose = copyPhoto(root.filePath("Loose/B.jpg"));
    // Running preparations and caches are looked up by the project folder's standardised path, so
    // the test asks with that form too.
    const QString projectFolder = Project::standardised(project.folder);

    IngestStackPreparation preparation(1, true);
    EXPECT_TRUE(preparation.collectsFaces());
    preparation.add(inProject);
    preparation.add(loose);
    // The second number is the total: two copies added, whether or not either is done yet.
    EXPECT_EQ(preparation.progress().second, 2);
    // Both folders count as running as soon as their copies are added, before finish() is called.
    EXPECT_TRUE(StackPreparer::running(projectFolder));
    EXPECT_TRUE(StackPreparer::running(root.filePath("Loose")));
    preparation.speedUp(2);
    int ended = 0;
    preparation.finish([&ended] { ++ended; });
    ASSERT_TRUE(QTest::qWaitFor([&ended] { return ended > 0; }, 600000));
    // The wait above ends at the first completion. A little more time in the event loop lets a
    // second one, say one per folder, arrive and be counted.
    QTest::qWait(10);
    EXPECT_EQ(ended, 1) << "one completion for all folders";
    EXPECT_EQ(preparation.progress(), std::pair(2, 2));
    EXPECT_FALSE(StackPreparer::running(projectFolder));

    EXPECT_TRUE(FingerprintCache(FingerprintCache::folderCacheURL(projectFolder)).entry(inProject));
    EXPECT_TRUE(FingerprintCache(FingerprintCache::folderCacheURL(root.filePath("Loose"))).entry(loose));
    // Faces were asked for, yet a folder outside any project gets no faces file, only its
    // fingerprint cache.
    EXPECT_FALSE(QFile::exists(root.filePath("Loose/") + FaceStore::fileName));
    if (FaceDetector::available())
        EXPECT_EQ(FaceStore(projectFolder).load().keys(), QStringList{"RAW/Day 1/A.jpg"});
}

TEST(IngestStackPreparation, FinishingWithNothingAddedStillEnds)
{
    // With no copy there is no folder whose work could end, so the completion has to come from
    // finish() itself.
    IngestStackPreparation preparation(1, false);
    bool ended = false;
    preparation.finish([&ended] { ended = true; });
    EXPECT_TRUE(QTest::qWaitFor([&ended] { return ended; }, 600000));
}

// A project ingest with faces during the ingest: the copies are printed into the
// project's cache (RAW files and lone JPEGs, not a RAW's JPEG twin), each printed photo
// has one record in the faces file with the words on it, and a sheet of the copies opened
// before the preparation ends waits for it and comes up stacked.
TEST_F(IngestStackPreparationRun, AProjectIngestPreparesStacksFacesAndWordsForTheSheet)
{
    const QString samples = QStringLiteral(KORVELO_FACE_SAMPLES);
    const QStringList scenes = BurstFrames::photographs();
    // The model, samples and photographs belong to the machine rather than the test, so their
    // absence skips the test instead of failing it.
    if (!FaceDetector::available() || !QFile::exists(samples + "/sample1.jpg") || scenes.isEmpty())
        GTEST_SKIP() << "the face detection model, the face samples or the photographs of mate-backgrounds are missing";
    TmpfsMount card(32'000'000);
    if (!card.isMounted())
        GTEST_SKIP() << card.reason().toStdString();
    const QString dcim = card.filePath("DCIM/100CANON");
    QDir().mkpath(dcim);
    const QImage burst = BurstFrames::photograph(scenes.first());
    // The card gets frames 0001 to 0003 from one photograph, then 0011 to 0014 from four face
    // samples; the gaps in the numbers keep the groups apart in the expected names.
    for (int frame = 0; frame < 3; ++frame)
        photo(dcim + QStringLiteral("/IMG_000%1.JPG").arg(frame + 1), BurstFrames::burstFrame(burst, frame));
    for (int sample = 1; sample <= 4; ++sample)
        photo(dcim + QStringLiteral("/IMG_00%1.JPG").arg(sample + 10), QImage(samples + QStringLiteral("/sample%1.jpg").arg(sample)));
    photo(dcim + "/IMG_0020.JPG", PrintedWords::picture(QSize(960, 640), {"GRAND HOTEL", "WEDDING RECEPTION"}));
    // Two RAW and JPEG pairs: the RAW file stands for both.
    for (const QString stem : {"IMG_0030", "IMG_0031"}) {
        Fixtures::writeDng(dcim, stem + ".DNG");
        photo(dcim + u'/' + stem + ".JPG", QImage(samples + "/sample5.jpg"));
    }
    // Stamped last, when every photo is on the card, because the call covers only what the folder
    // holds by then.
    taken(dcim);

    const Project summit = project();
    IngestModel model;
    model.setProject(summit);
    ASSERT_TRUE(readAndPlanned(model, {card.path()}));
    ASSERT_TRUE(model.blockers().isEmpty()) << model.blockers().join('\n').toStdString();
    model.requestStart();
    ASSERT_TRUE(finished(model));
    // Once the callback is held, the run has finished adding copies but the preparation has not
    // been told so. The sheet is opened in exactly this state.
    ASSERT_TRUE(preparation && Wait::until([&] { return bool(preparation->held); }));
    const QString projectFolder = Project::standardised(summit.folder);
    ASSERT_TRUE(StackPreparer::running(projectFolder)) << "the ingest's preparation is still running";

    const QStringList copies = photosBelow(summit.folder);
    // Three burst frames, four face samples, one picture of words and two pairs of two files make
    // 12. The sheet below shows 10, as each pair counts once.
    ASSERT_EQ(copies.size(), 12);
    const std::shared_ptr<Library> sheet = Library::make({QFileInfo(copies.first()).path()}, false);
    bool read = false;
    sheet->onMetadataReady = [&] { read = true; };
    ASSERT_TRUE(Wait::until([&] { return read; }));
    ASSERT_EQ(sheet->photos().size(), 10) << "the pairs show as one photo each";
    sheet->setStacked(true);
    bool stacked = false;
    bool preparedFirst = false;
    sheet->onStacksReady = [&] {
        stacked = true;
        // Read inside the callback, at the moment the stacks arrive. Looking after the wait could
        // find a preparation that had ended only in between. The run's finish() is still held
        // here, so the preparation has to stop running without it.
        preparedFirst = !StackPreparer::running(projectFolder);
    };
    sheet->startStacking();
    ASSERT_TRUE(Wait::until([&] { return stacked; }, std::chrono::seconds(240)));
    // The callback writes to local flags; clearing it keeps a later report from changing what is
    // checked next.
    sheet->onStacksReady = nullptr;
    EXPECT_TRUE(preparedFirst) << "the sheet waited for the preparation";
    QStringList shown;
    // A stack holds indexes into the sheet's photos, so each becomes a line of names joined by
    // commas, and a photo alone is a stack of one.
    for (const QList<int> &stack : sheet->stacks()) {
        QStringList names;
        for (int index : stack)
            names << sheet->photos().at(index).name();
        shown << names.join(',');
    }
    // The burst is one stack, and so are the two RAW files, the same grey frame.
    EXPECT_EQ(shown, (QStringList{"IMG_0001.JPG,IMG_0002.JPG,IMG_0003.JPG", "IMG_0011.JPG", "IMG_0012.JPG", "IMG_0013.JPG",
                                  "IMG_0014.JPG", "IMG_0020.JPG", "IMG_0030.DNG,IMG_0031.DNG"}));

    // The model counts as preparing until the real finish() has run its course, and it gets that
    // call only now.
    preparation->release();
    EXPECT_TRUE(Wait::until([&] { return !model.runner().preparing(); }, std::chrono::seconds(60)));

    const FingerprintCache cache(FingerprintCache::folderCacheURL(projectFolder));
    const FaceStore faces(projectFolder);
    const QHash<QString, PhotoFaces> records = faces.load();
    for (const QString &copy : copies) {
        SCOPED_TRACE(copy.toStdString());
        // Cutting the last four characters turns IMG_0030.JPG into IMG_0030.DNG, which exists, so
        // that JPEG is a twin and must have neither fingerprint nor record. IMG_0001.JPG has no
        // such partner and needs both.
        const bool twin = copy.endsWith(".JPG") && QFile::exists(copy.chopped(4) + ".DNG");
        EXPECT_EQ(bool(cache.entry(copy)), !twin);
        EXPECT_EQ(records.contains(faces.relative(copy)), !twin);
    }
    EXPECT_EQ(records.size(), 10);
    int withFaces = 0;
    for (const PhotoFaces &record : records)
        withFaces += record.faces.isEmpty() ? 0 : 1;
    // A lower bound, so a face found in some other picture does no harm. The fifth sample can't
    // count, being only in the JPEG twins.
    EXPECT_GE(withFaces, 4) << "the four face samples";
    QString words;
    for (const PhotoFaces &record : records) {
        // The text must be set even for a photo without words: an empty list means it was read, a
        // missing one that it was not.
        EXPECT_TRUE(record.text) << "words read: " << record.path.toStdString();
        for (const StoredText &line : record.text.value_or(QList<StoredText>{}))
            words += line.t + u'\n';
    }
    EXPECT_TRUE(words.contains("GRAND HOTEL")) << words.toStdString();
}
