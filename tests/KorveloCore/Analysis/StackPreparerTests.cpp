/*
 * Runs the background preparation of a folder on real files and checks what it leaves on disk: a
 * fingerprint cache for the folder and, when a face store was set, a record of faces and words for
 * each photo. A test starts a preparer, sets the store if it wants one, adds files, and then waits
 * in finishAndWait for the ending, which writes whatever is still held back. Results are read
 * through newly made FaceStore and FingerprintCache objects, so they come from the files and not
 * from the preparer's memory. Tests that need the face model skip themselves when it is not
 * installed.
 */
#include "KorveloCore/Analysis/StackPreparer.h"

#include "KorveloCore/Analysis/FaceDetector.h"
#include "KorveloCore/Analysis/FaceID.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Waits on the main thread's event loop for the preparation's ending.
void finishAndWait(StackPreparer &preparer)
{
    // qWaitFor keeps handling events while it waits, so a callback delivered through the main
    // thread's loop can run; a plain sleep would hold it up. After ten minutes the assertion
    // fails, which leaves this helper but not the test that called it.
    bool ended = false;
    preparer.finish([&ended] { ended = true; });
    ASSERT_TRUE(QTest::qWaitFor([&ended] { return ended; }, 600000));
}

// Each test gets its own fixture object and so its own temporary project folder, deleted with it.
// No cache or faces file passes from one test to the next.
class StackPreparerTest : public testing::Test
{
protected:
    // A face sample or a landscape in the project folder, made small: the faces and
    // words of a photo a quarter of a camera's size take a fraction of the time.
    QString copy(const QString &source, const QString &name)
    {
        const QString target = QDir(project.path()).filePath(name);
        // Saving does not create folders, so "Day 1" has to exist first. If the source is missing,
        // the image is null, the save returns false and the failure names the source.
        QDir().mkpath(QFileInfo(target).path());
        EXPECT_TRUE(QImage(source).scaled(photoSide, photoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(target))
            << source.toStdString();
        return target;
    }
    static constexpr int photoSide = 960;
    static QString sample(int number)
    {
        return QStringLiteral(KORVELO_FACE_SAMPLES "/sample%1.jpg").arg(number);
    }

    QTemporaryDir project;
};

} // namespace

TEST_F(StackPreparerTest, PrintsEveryFileAndStoresTheFacesOfEachPhoto)
{
    if (!FaceDetector::available() || !QFile::exists(sample(1)))
        GTEST_SKIP() << "the face detection model or the face samples are not installed (scripts/install-deps.sh)";
    const QStringList files{copy(sample(1), "Day 1/A.jpg"), copy(sample(4), "Day 1/B.jpg"),
                            copy("/usr/share/backgrounds/mate/nature/Dune.jpg", "Day 1/C.jpg")};
    // The preparer works on "Day 1" but the face store belongs to the project above it. That is
    // why the cache is looked up by this folder while the records carry paths such as "Day
    // 1/A.jpg".
    const QString folder = QDir(project.path()).filePath("Day 1");

    const std::shared_ptr<StackPreparer> preparer = StackPreparer::start(folder, 2);
    preparer->setFaces(std::make_shared<FaceStore>(project.path()));
    for (const QString &file : files)
        preparer->add(file);
    // The second number counts the files added and the first those done, so 3 can be expected here
    // at once, however far the work has come.
    EXPECT_EQ(preparer->progress().second, 3);
    EXPECT_EQ(StackPreparer::running(folder), preparer);
    finishAndWait(*preparer);

    EXPECT_EQ(preparer->progress(), std::pair(3, 3));
    EXPECT_FALSE(StackPreparer::running(folder)) << "the ending leaves the registry";
    const FingerprintCache saved(FingerprintCache::folderCacheURL(folder));
    for (const QString &file : files)
        EXPECT_TRUE(saved.entry(file) && saved.entry(file)->print) << file.toStdString();
    const QHash<QString, PhotoFaces> records = FaceStore(project.path()).load();
    EXPECT_EQ(QSet<QString>(records.keyBegin(), records.keyEnd()), (QSet<QString>{"Day 1/A.jpg", "Day 1/B.jpg", "Day 1/C.jpg"}));
    EXPECT_GE(records.value("Day 1/A.jpg").faces.size(), 3);
    EXPECT_GE(records.value("Day 1/B.jpg").faces.size(), 4);
    // The faces carry their embeddings, so the people scan, which passes over these
    // current records, groups them.
    const QList<StoredFace> &faces = records.value("Day 1/A.jpg").faces;
    // Without the embedding model faces are still found but carry no embedding, so the bound falls
    // to 0.
    EXPECT_GE(std::count_if(faces.cbegin(), faces.cend(), [](const StoredFace &face) { return face.embedding().has_value(); }),
              FaceID::available() ? 3 : 0);
    EXPECT_EQ(std::max(records.value("Day 1/A.jpg").width, records.value("Day 1/A.jpg").height), photoSide)
        << "the size of the picture searched";
    for (const PhotoFaces &record : records)
        EXPECT_TRUE(record.text) << "words read: " << record.path.toStdString();
    EXPECT_EQ(records.value("Day 1/C.jpg").size, QFileInfo(files[2]).size());

    // A file printed already is still searched for faces, from a fresh preview.
    QFile::remove(FaceStore(project.path()).filePath());
    // The folder's fingerprint cache is still there and just the faces file is gone. Only A.jpg is
    // added again, so the new file must hold A.jpg alone.
    const std::shared_ptr<StackPreparer> again = StackPreparer::start(folder, 1);
    again->setFaces(std::make_shared<FaceStore>(project.path()));
    again->add(files[0]);
    finishAndWait(*again);
    EXPECT_EQ(FaceStore(project.path()).load().keys(), QStringList{"Day 1/A.jpg"});
}

// No face store is set, so this runs without the detection model: the fingerprint is saved and no
// faces file appears.
TEST_F(StackPreparerTest, WithoutAFaceStoreOnlyPrints)
{
    const QString file = copy("/usr/share/backgrounds/mate/nature/Dune.jpg", "D.jpg");
    const std::shared_ptr<StackPreparer> preparer = StackPreparer::start(project.path(), 1);
    EXPECT_FALSE(preparer->collectsFaces());
    preparer->add(file);
    finishAndWait(*preparer);
    EXPECT_TRUE(FingerprintCache(FingerprintCache::folderCacheURL(project.path())).entry(file));
    EXPECT_FALSE(QFile::exists(FaceStore(project.path()).filePath()));
}

TEST_F(StackPreparerTest, ALaterPreparerOfTheFolderKeepsItsPlace)
{
    const std::shared_ptr<StackPreparer> first = StackPreparer::start(project.path(), 1);
    const std::shared_ptr<StackPreparer> second = StackPreparer::start(project.path(), 1);
    EXPECT_EQ(StackPreparer::running(project.path()), second);
    // The first preparer ends while the second holds the folder's place. Its ending may take only
    // its own entry out of the registry, or the running second one could no longer be found.
    finishAndWait(*first);
    EXPECT_EQ(StackPreparer::running(project.path()), second);
    finishAndWait(*second);
    // Finishing a preparer that has already ended must still call back, or this wait would run
    // into its time limit.
    finishAndWait(*second);
    EXPECT_FALSE(StackPreparer::running(project.path()));
}

// The faces file grows by a hundred records at a time and the cache is written every two
// hundred files; the ending writes the rest of both.
TEST_F(StackPreparerTest, AppendsFacesByTheHundredAndSavesTheCacheEveryTwoHundredFiles)
{
    if (!FaceDetector::available())
        GTEST_SKIP() << "the face detection model is not installed (scripts/install-deps.sh)";
    // A tiny plain picture keeps 250 files quick to search. It shows no face, yet each file still
    // counts as a record.
    QImage tiny(48, 32, QImage::Format_RGB32);
    tiny.fill(Qt::darkGreen);
    const QString first = QDir(project.path()).filePath("IMG_0001.JPG");
    ASSERT_TRUE(tiny.save(first));
    // One file at a time, so the cache written at the 200th file holds exactly 200.
    const std::shared_ptr<StackPreparer> preparer = StackPreparer::start(project.path(), 1);
    preparer->setFaces(std::make_shared<FaceStore>(project.path()));
    const auto addUpTo = [&](int count) {
        // Goes on from the number already added, so the second step adds 151 to 250. Number 1 is
        // the picture saved above and is not copied, as QFile::copy refuses to write over an
        // existing file.
        for (int number = preparer->progress().second + 1; number <= count; ++number) {
            const QString file = QDir(project.path()).filePath(QStringLiteral("IMG_%1.JPG").arg(number, 4, 10, QLatin1Char('0')));
            if (number > 1)
                ASSERT_TRUE(QFile::copy(first, file));
            preparer->add(file);
        }
        // Waits for the count of files done and does not call finish, whose ending would write the
        // rest and hide what is still held back.
        ASSERT_TRUE(QTest::qWaitFor([&] { return preparer->progress().first == count; }, 600000));
    };
    const auto stored = [&] {
        QFile cacheFile(FingerprintCache::folderCacheURL(project.path()));
        // A cache file that is not there yet counts as 0 entries, as expected after the first
        // step.
        const qsizetype entries = cacheFile.open(QIODevice::ReadOnly) ? FingerprintCache::parse(cacheFile.readAll()).size() : 0;
        return std::pair(FaceStore(project.path()).load().size(), entries);
    };

    // After 150 files one hundred faces records are written, 50 wait, and the cache has not
    // reached its first 200. After 250 both stand at 200 with 50 waiting, which the ending below
    // brings to 250.
    const struct
    {
        int files;
        std::pair<qsizetype, qsizetype> records; // faces records, cache entries
    } steps[] = {{150, {100, 0}}, {250, {200, 200}}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.files);
        addUpTo(step.files);
        EXPECT_EQ(stored(), step.records);
    }
    finishAndWait(*preparer);
    EXPECT_EQ(stored(), std::pair(qsizetype(250), qsizetype(250)));
}
