#include "Korvelo/PeopleScanner/PeopleScanner.h"

#include "Korvelo/PeopleScanner/FaceBatch.h"
#include "KorveloCore/Analysis/FaceDetector.h"
#include "KorveloCore/Analysis/FaceID.h"
#include "KorveloCore/Analysis/FaceStore.h"
#include "KorveloCore/Analysis/PeopleEdits.h"
#include "KorveloCore/Export/Exporter.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Photos/Photo.h"
#include "Platform/Desktop/Notifications.h"
#include "tests/support/ExitRunner.h"
#include "tests/support/PeopleFaces.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

PeopleScanner::Job job(const QString &name, std::optional<qint64> finishedAgo, int done = 0, int total = 0)
{
    Project project;
    project.name = name;
    project.folder = QStringLiteral("/photos/") + name;
    PeopleScanner::Job job{project, total, done, now.addSecs(-100), std::nullopt, 4, false, std::nullopt};
    if (finishedAgo)
        job.finished = now.addSecs(-*finishedAgo);
    return job;
}

QStringList titles(const QList<TaskRow> &rows)
{
    QStringList titles;
    for (const TaskRow &row : rows)
        titles.append(row.title + QStringLiteral(" | ") + row.detail.value_or(QString()));
    return titles;
}

qsizetype lines(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll().count('\n') : 0;
}

void writePhoto(const QString &path, QSize size = {64, 48})
{
    QDir().mkpath(QFileInfo(path).path());
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    picture.save(path, "JPEG");
}

// The threads of this process that the kernel still runs, once Qt's shared pool, which
// the photos' decoders use too, has let its idle threads go.
qsizetype threads()
{
    QThreadPool::globalInstance()->waitForDone();
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

class PeopleScannerScan : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!FaceDetector::available())
            GTEST_SKIP() << "the face detection model is not installed (scripts/install-deps.sh)";
        project.name = QStringLiteral("Wedding");
        project.folder = folder.path();
    }

    bool finished(PeopleScanner &scanner)
    {
        return Wait::until([&] { return !scanner.isRunning(PeopleScanner::folderKey(project)); });
    }

    QTemporaryDir folder;
    Project project;
};

} // namespace

// A record stands for its photo while its words were read and its size and time (to the
// second) still match the file.
TEST(PeopleScanner, PassesOverPhotosWhoseRecordStillMatches)
{
    const PhotoFaces record{QStringLiteral("a.jpg"), 5000, 1000, 100, 80, {}, QList<StoredText>()};
    PhotoFaces unread = record;
    unread.text.reset();
    // Faces on the 100-pixel-wide picture: one of 50 pixels with its embedding, then without
    // (stored before the embedding network), then 30 pixels wide or without points, which
    // have none anyway.
    const auto withFace = [&record](float width, bool embedded, bool points) {
        StoredFace face = PeopleFaces::face(0);
        face.b = {0.1F, 0.1F, width, width};
        if (!embedded)
            face.e.reset();
        if (!points)
            face.p.clear();
        PhotoFaces withIt = record;
        withIt.faces = {face};
        return withIt;
    };
    struct Case
    {
        const char *name;
        std::optional<PhotoFaces> record;
        qint64 size;
        double modified;
        bool current;
    } cases[] = {
        {"unchanged", record, 5000, 1000, true},
        {"a second later", record, 5000, 1001, true},
        {"a second earlier", record, 5000, 999, true},
        {"a second and a half later", record, 5000, 1001.5, false},
        {"another size", record, 5001, 1000, false},
        {"size unreadable", record, -1, 1000, false},
        {"words never read", unread, 5000, 1000, false},
        {"no record", std::nullopt, 5000, 1000, false},
        {"a face with its embedding", withFace(0.5F, true, true), 5000, 1000, true},
        {"a face stored without its embedding", withFace(0.5F, false, true), 5000, 1000, !FaceID::available()},
        {"a face too small to be told apart", withFace(0.3F, false, true), 5000, 1000, true},
        {"a face without points", withFace(0.5F, false, false), 5000, 1000, true},
    };
    for (const Case &row : cases)
        EXPECT_EQ(PeopleScanner::isCurrent(row.record, row.size, row.modified), row.current) << row.name;
}

TEST(PeopleScanner, CompactsOnlyPastTwoHundredRecordsOfGonePhotos)
{
    EXPECT_FALSE(PeopleScanner::needsCompaction(1200, 1000));
    EXPECT_TRUE(PeopleScanner::needsCompaction(1201, 1000));
}

TEST(FaceBatch, WritesRecordsTwoHundredAtATimeAndTheRestAtTheEnd)
{
    QTemporaryDir folder;
    const FaceStore store(folder.path());
    FaceBatch batch(store);
    QList<qsizetype> written;
    for (int index = 0; index < 450; ++index) {
        // A photo that didn't load adds nothing but still counts towards nothing.
        if (index == 10)
            batch.add(std::nullopt);
        batch.add(PhotoFaces{QStringLiteral("p%1.jpg").arg(index), 1, 1, 10, 10, {}, QList<StoredText>()});
        if (index == 198 || index == 199 || index == 449)
            written.append(lines(store.filePath()));
    }
    batch.finish();
    written.append(lines(store.filePath()));
    EXPECT_EQ(written, (QList<qsizetype>{0, 200, 400, 450}));
}

TEST(PeopleScanner, ShowsTheTwoLatestRowsOfTheLastHour)
{
    const auto finishedRow = [](const char *name, qint64 ago) {
        return QStringLiteral("\u2713 Faces and words: all found | ") + QLatin1String(name)
               + QStringLiteral(" \u00B7 4 people \u00B7 ") + now.addSecs(-ago).toLocalTime().toString(QStringLiteral("HH:mm"));
    };
    struct Case
    {
        const char *name;
        QList<PeopleScanner::Job> jobs;
        qsizetype count;
        QStringList titles; // checked when given: running ties keep no order
    } cases[] = {
        {"three running",
         {job(QStringLiteral("A"), std::nullopt), job(QStringLiteral("B"), std::nullopt, 5, 10),
          job(QStringLiteral("C"), std::nullopt)},
         2,
         {}},
        {"finished 3599 s ago", {job(QStringLiteral("A"), 3599)}, 1, {finishedRow("A", 3599)}},
        {"finished 3600 s ago", {job(QStringLiteral("A"), 3600)}, 0, {}},
        {"running first, then the latest finish",
         {job(QStringLiteral("Old"), 600), job(QStringLiteral("New"), 60),
          job(QStringLiteral("Now"), std::nullopt, 1234, 5000)},
         2,
         {QStringLiteral("Finding faces and words \u00B7 Now | 1,234 of 5,000 photos \u00B7 about 6 min"),
          finishedRow("New", 60)}},
        {"looking for photos", {job(QStringLiteral("A"), std::nullopt)}, 1,
         {QStringLiteral("Finding faces and words \u00B7 A | Looking for new photos\u2026")}},
    };
    for (const Case &row : cases) {
        const QList<TaskRow> rows = PeopleScanner::rows(row.jobs, now);
        EXPECT_EQ(rows.size(), row.count) << row.name;
        if (!row.titles.isEmpty()) {
            EXPECT_EQ(titles(rows), row.titles) << row.name;
        }
    }
    PeopleScanner::Job dismissed = job(QStringLiteral("A"), 10);
    dismissed.dismissed = true;
    EXPECT_TRUE(PeopleScanner::rows({dismissed}, now).isEmpty());
    const QList<TaskRow> finished = PeopleScanner::rows({job(QStringLiteral("A"), 10)}, now);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0].key, QStringLiteral("people|/photos/A"));
    EXPECT_EQ(finished[0].state, TaskRow::State::Done);
    EXPECT_FALSE(finished[0].showsBar);
}

TEST(PeopleScanner, EstimatesTheTimeLeftFromTheTwentyFirstPhoto)
{
    struct Case
    {
        int done;
        int total;
        double elapsed;
        const char *text;
    } cases[] = {
        {20, 100, 20, ""},
        {21, 100, 21, " \u00B7 about 2 min"}, // 79 s left
        {21, 100, 59.0 * 21 / 79, " \u00B7 under a minute"},
        {21, 100, 61.0 * 21 / 79, " \u00B7 about 2 min"},
        {50, 100, 600, " \u00B7 about 10 min"},
    };
    for (const Case &row : cases)
        EXPECT_EQ(PeopleScanner::estimate(row.done, row.total, row.elapsed), QString::fromUtf8(row.text))
            << row.done << " of " << row.total << " in " << row.elapsed;
}

// Copies of photos read already are left out: Selects folders, finals and live requests.
TEST(PeopleScanner, ReadsThePhotosOfTheRawFolderWithoutSelectsFinalsOrLiveRequests)
{
    struct Case
    {
        const char *name;
        bool rawsAndFinals;
        QStringList files;
        QStringList read;
    } cases[] = {
        {"without a RAW folder",
         false,
         {"a.jpg", "Day 1/b.jpg", "Selects/c.jpg", "Day 1/Selects/d.jpg", "FINALS/e.jpg", "Live-Requests/f.jpg",
          "Live-Requests Old/g.jpg"},
         {"a.jpg", "Day 1/b.jpg", "Live-Requests Old/g.jpg"}},
        {"with RAWS and FINALS",
         true,
         {"RAWS/a.jpg", "RAWS/Day 1/b.jpg", "RAWS/Selects/c.jpg", "FINALS/Live Requests/d.jpg", "FINALS/e.jpg", "f.jpg"},
         {"RAWS/a.jpg", "RAWS/Day 1/b.jpg"}},
    };
    for (const Case &row : cases) {
        QTemporaryDir folder;
        for (const QString &file : row.files)
            writePhoto(folder.filePath(file));
        Project project;
        project.folder = folder.path();
        project.rawsAndFinals = row.rawsAndFinals;
        QStringList read;
        for (const QString &photo : PeopleScanner::photos(project))
            read.append(QDir(folder.path()).relativeFilePath(photo));
        EXPECT_EQ(read, row.read) << row.name;
    }
}

// The program's exports are copies wherever the export put them and whatever it named them;
// a photo captioned by the program is still an original.
TEST(PeopleScanner, LeavesOutThePhotosTheProgramExported)
{
    QTemporaryDir folder;
    const QString original = folder.filePath(QStringLiteral("Day 1/a.jpg"));
    writePhoto(original);
    const QImage picture(original);
    for (const QString &name : {QStringLiteral("Day 1/JPEG/a.jpg"), QStringLiteral("For the couple/Smith-001.jpg")}) {
        const QString target = folder.filePath(name);
        QDir().mkpath(QFileInfo(target).path());
        QFile out(target);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(Exporter::encode(picture, Photo(original), ExportSettings(), {{QStringLiteral("Headline"), QStringLiteral("First dance")}}));
    }
    const QString captioned = folder.filePath(QStringLiteral("Day 1/b.jpg"));
    writePhoto(captioned);
    IPTC::writeEmbedded({{QStringLiteral("Headline"), IPTC::Value(QStringLiteral("First dance"))}}, captioned, std::nullopt);
    Project project;
    project.folder = folder.path();
    QStringList read;
    for (const QString &photo : PeopleScanner::photos(project))
        read.append(QDir(folder.path()).relativeFilePath(photo));
    EXPECT_EQ(read, (QStringList{QStringLiteral("Day 1/a.jpg"), QStringLiteral("Day 1/b.jpg")}));
}

TEST_F(PeopleScannerScan, ReadsNewPhotosOnceAndLeavesAFinishedRowUntilDismissed)
{
    writePhoto(folder.filePath(QStringLiteral("a.jpg")));
    writePhoto(folder.filePath(QStringLiteral("b.jpg")));
    PeopleScanner scanner;
    const QString key = PeopleScanner::folderKey(project);
    scanner.scan(project);
    ASSERT_TRUE(scanner.isRunning(key));
    scanner.dismiss(QStringLiteral("people|") + key); // running: left alone
    scanner.scan(project, QStringList{}); // dropped while running
    ASSERT_TRUE(finished(scanner));

    const std::optional<PeopleScanner::Job> job = scanner.job(key);
    ASSERT_TRUE(job && job->finished);
    EXPECT_EQ(job->total, 2);
    EXPECT_EQ(job->done, 2);
    EXPECT_FALSE(job->dismissed);
    EXPECT_EQ(FaceStore(project.folder).load().size(), 2);
    EXPECT_EQ(scanner.rows().size(), 1);

    for (const QString &other : {QStringLiteral("email"), QStringLiteral("people|/elsewhere"), key})
        scanner.dismiss(other);
    EXPECT_EQ(scanner.rows().size(), 1);
    scanner.dismiss(QStringLiteral("people|") + key);
    EXPECT_TRUE(scanner.rows().isEmpty());

    // Everything is read and the people are known: the scan leaves no job behind.
    int changes = 0;
    QObject context;
    Notifications::center().observe(PeopleScanner::changed, &context, [&changes](const Notification &) { ++changes; });
    scanner.scan(project);
    ASSERT_TRUE(finished(scanner));
    EXPECT_FALSE(scanner.job(key));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(lines(FaceStore(project.folder).filePath()), 2);
}

// A photo whose picture can't be loaded counts as read but keeps no record, so every
// later scan tries it again; a project folder gone before the scan starts is no scan.
TEST_F(PeopleScannerScan, TriesAPhotoThatCannotBeLoadedAgainAtTheNextScan)
{
    writePhoto(folder.filePath(QStringLiteral("a.jpg")));
    QFile broken(folder.filePath(QStringLiteral("b.jpg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    PeopleScanner scanner;
    const QString key = PeopleScanner::folderKey(project);
    for (const int expected : {2, 1}) {
        scanner.scan(project);
        ASSERT_TRUE(finished(scanner));
        ASSERT_TRUE(scanner.job(key));
        EXPECT_EQ(scanner.job(key)->total, expected);
        EXPECT_EQ(scanner.job(key)->done, expected);
        EXPECT_EQ(FaceStore(project.folder).load().keys(), QStringList{QStringLiteral("a.jpg")});
    }

    Project gone = project;
    gone.folder = folder.filePath(QStringLiteral("Gone"));
    scanner.scan(gone);
    EXPECT_FALSE(scanner.isRunning(PeopleScanner::folderKey(gone)));
    EXPECT_FALSE(scanner.job(PeopleScanner::folderKey(gone)));
}

// Records that can't reach the faces file (here a folder stands at its name) leave a
// finished row that says how many and why, in place of "all found".
TEST_F(PeopleScannerScan, SaysWhenTheFacesFileCannotBeWritten)
{
    writePhoto(folder.filePath(QStringLiteral("a.jpg")));
    writePhoto(folder.filePath(QStringLiteral("b.jpg")));
    const QString faces = FaceStore(project.folder).filePath();
    ASSERT_TRUE(QDir().mkpath(faces));
    PeopleScanner scanner;
    scanner.scan(project);
    ASSERT_TRUE(finished(scanner));

    const QList<TaskRow> rows = scanner.rows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].title, QStringLiteral("Faces and words: 2 photos not saved"));
    EXPECT_EQ(rows[0].detail.value_or(QString()).section(QStringLiteral(" \u00B7 "), 0, 1),
              QStringLiteral("Wedding \u00B7 Couldn't write ") + faces + QStringLiteral(": Is a directory"));
    EXPECT_EQ(rows[0].state, TaskRow::State::Problem);
    EXPECT_EQ(rows[0].key, QStringLiteral("people|") + PeopleScanner::folderKey(project));
}

// A scan that read the corrections before the user named someone, and finishes after the
// regroup that followed the naming, must not bring the unnamed people back.
TEST_F(PeopleScannerScan, ANameGivenDuringAScanStays)
{
    const QList<PhotoFaces> records =
        PeopleFaces::write(project.folder, {{QStringLiteral("a.jpg"), {0}}, {QStringLiteral("b.jpg"), {0}},
                                            {QStringLiteral("c.jpg"), {0}}});
    QSemaphore scanMayGroup;
    std::atomic<int> groupings = 0;
    PeopleScanner scanner([&](const QList<PhotoFaces> &photos, const PeopleEdits &edits) {
        if (groupings++ == 0)
            scanMayGroup.acquire();
        return PeopleGrouper::group(photos, edits);
    });
    const QString key = PeopleScanner::folderKey(project);
    scanner.scan(project);
    ASSERT_TRUE(Wait::until([&] { return groupings == 1; }));

    const QList<PeopleGrouper::Person> people = PeopleGrouper::group(records, {});
    ASSERT_EQ(people.size(), 1);
    PeopleEdits edits = PeopleEdits::load(project.folder);
    edits.name(people[0], QStringLiteral("Ana"));
    edits.save(project.folder);
    bool regrouped = false;
    scanner.regroup(project, [&regrouped] { regrouped = true; });
    ASSERT_TRUE(Wait::until([&] { return regrouped; }));
    ASSERT_EQ(scanner.people(key).value(0).name, QStringLiteral("Ana"));

    scanMayGroup.release();
    ASSERT_TRUE(finished(scanner));
    ASSERT_EQ(scanner.people(key).size(), 1);
    EXPECT_EQ(scanner.people(key)[0].name, QStringLiteral("Ana"));
    EXPECT_EQ(scanner.job(key)->people, 1);
}

// A program quitting during the scan of a wedding stops its scanner: it stops reading at
// the photos in hand, keeps their records, and leaves none of the threads it started, all
// before the program's exit handlers free what the readers use.
TEST_F(PeopleScannerScan, StoppingMidScanStopsReadingAndJoinsItsThreads)
{
    constexpr int photos = 400;
    const QString first = folder.filePath(QStringLiteral("0.jpg"));
    writePhoto(first, {640, 480});
    for (int number = 1; number < photos; ++number)
        ASSERT_TRUE(QFile::copy(first, folder.filePath(QStringLiteral("%1.jpg").arg(number))));
    // A scan run to its end first, so that what the face network keeps for the process
    // (its model, its own threads) is there before the threads are counted.
    {
        PeopleScanner scanner;
        scanner.scan(project, QStringList{first});
        ASSERT_TRUE(finished(scanner));
    }
    const qsizetype threadsBefore = threads();

    auto scanner = std::make_unique<PeopleScanner>();
    const QString key = PeopleScanner::folderKey(project);
    scanner->scan(project);
    ASSERT_TRUE(Wait::until([&] { return scanner->job(key).value_or(PeopleScanner::Job{}).done > 0; }));
    scanner->stop();

    const qsizetype read = FaceStore(project.folder).load().size();
    EXPECT_GT(read, 0);
    EXPECT_LT(read, photos);
    // A joined thread's last instructions may still be leaving the kernel.
    EXPECT_TRUE(Wait::until([&] { return threads() <= threadsBefore; }, std::chrono::seconds(2)))
        << threads() << " threads against " << threadsBefore;
}

// Two faces of one person on a photo (a mirror): the larger one is followed.
TEST(PeopleScanner, FollowsThePersonsLargestFaceOnThePhoto)
{
    PeopleGrouper::Person person{QStringLiteral("a.jpg#0"),
                                 {{QStringLiteral("a.jpg"), 0, {0.4F, 0.2F, 0.2F, 0.2F}, 0.9F, 0.2F},
                                  {QStringLiteral("b.jpg"), 0, {0.1F, 0.1F, 0.1F, 0.1F}, 0.9F, 0.1F},
                                  {QStringLiteral("b.jpg"), 1, {0.5F, 0.5F, 0.4F, 0.4F}, 0.9F, 0.4F}},
                                 std::nullopt};
    const QList<PeopleGrouper::Person> people{person};
    const std::optional<QPointF> centre = PeopleScanner::faceCentre(people, person.id, QStringLiteral("a.jpg"));
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x(), 0.5, 1e-6);
    EXPECT_NEAR(centre->y(), 0.7, 1e-6);
    const std::optional<QPointF> larger = PeopleScanner::faceCentre(people, person.id, QStringLiteral("b.jpg"));
    ASSERT_TRUE(larger);
    EXPECT_NEAR(larger->x(), 0.7, 1e-6);
    EXPECT_FALSE(PeopleScanner::faceCentre(people, person.id, QStringLiteral("c.jpg")));
    EXPECT_FALSE(PeopleScanner::faceCentre(people, QStringLiteral("x.jpg#0"), QStringLiteral("a.jpg")));
}

// The shared scanner's scans end with the application: a program that quits while it
// reads faces ends cleanly, where waiting for them in the exit handlers let the face
// engines read with statics those handlers had destroyed already, and crashed.
TEST(PeopleScanner, AQuitWhileTheSharedScannerReadsFacesEndsTheProcessCleanly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ExitRunner runner =
        ExitRunner::run(QStringLiteral(PEOPLE_SCAN_EXIT_RUNNER), {dir.filePath(QStringLiteral("Wedding"))});
    ASSERT_TRUE(runner.finished);
    if (runner.status == QProcess::NormalExit && runner.code == 77)
        GTEST_SKIP() << "the face detection model is not installed (scripts/install-deps.sh)";
    EXPECT_EQ(runner.status, QProcess::NormalExit) << runner.said;
    EXPECT_EQ(runner.code, 0) << runner.said;
}
