/*
 * Finds the photos whose stored records are out of date, reads them on worker threads and groups
 * all the project's records into people. scan() enters a job and starts a timer, then runScan()
 * does the slow work on m_pool and sends its result back by a queued call to finishScan(), or to
 * endWithNothingRead() when there was nothing to do. The hash tables have no lock, so they must be
 * touched on the main thread alone; tasks get copies of what they need. Live counts cross over
 * through Progress, which the timer polls.
 */
#include "Korvelo/PeopleScanner/PeopleScanner.h"

#include "KorveloCore/Analysis/FaceDetector.h"
#include "KorveloCore/Analysis/FaceID.h"
#include "KorveloCore/Analysis/FaceStore.h"
#include "KorveloCore/Analysis/TextReader.h"
#include "KorveloCore/Previews/Preview.h"
#include "Platform/Desktop/Notifications.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>

#include <mutex>

namespace {

constexpr int progressInterval = 500; // ms

// The faces and words of one photo, read from a preview; none when no picture loads,
// so the photo is tried again at the next scan.
std::optional<PhotoFaces> readPhoto(const QString &path, const FaceStore &store)
{
    const QImage picture = Preview::load(path, FaceDetector::previewPixels);
    if (picture.isNull())
        return std::nullopt;
    const QFileInfo info(path);
    PhotoFaces record;
    record.path = store.relative(path);
    // A file that vanished after its picture loaded is stored with size 0, while runScan() asks
    // about a missing file with -1, so the two sizes differ.
    record.size = info.exists() ? info.size() : 0;
    const QDateTime modified = info.fileTime(QFileDevice::FileModificationTime);
    // Milliseconds become seconds with a fraction: 2500 becomes 2.5. runScan() converts the same
    // way before comparing.
    record.modified = modified.isValid() ? double(modified.toMSecsSinceEpoch()) / 1000 : 0;
    record.width = picture.width();
    record.height = picture.height();
    const QList<FaceDetector::Face> faces = FaceDetector::find(picture, FaceDetector::minimumScore);
    const QList<std::optional<QList<float>>> identities = FaceID::embeddings(picture, faces);
    // value() gives an empty identity past the end of the list, so a face without an embedding is
    // still stored.
    for (qsizetype index = 0; index < faces.size(); ++index)
        record.faces.append(StoredFace(faces[index], identities.value(index)));
    record.text = TextReader::read(picture);
    return record;
}

} // namespace

// Counts shared by the readers, which raise them, and the main thread, which copies them. The scan
// task and the timer's connection each hold a shared pointer, so neither can outlive the counts.
struct PeopleScanner::Progress
{
    std::mutex lock;
    int done = 0;
    int total = 0;
};

PeopleScanner &PeopleScanner::shared()
{
    // Never destroyed: destroyed with the exit handlers, it waited there for scans that
    // read faces with engines whose libraries' own statics those handlers had destroyed
    // already. Its scans end with the application, before the exit handlers run.
    static PeopleScanner *const scanner = [] {
        auto *made = new PeopleScanner;
        // Qt runs this while the application object is being destroyed. It takes a plain function,
        // so the lambda can't capture and goes through shared().
        qAddPostRoutine([] { shared().stop(); });
        return made;
    }();
    return *scanner;
}

PeopleScanner::PeopleScanner(Grouping group, QObject *parent)
    : QObject(parent)
    , m_group(std::move(group))
{
}

PeopleScanner::~PeopleScanner()
{
    stop();
}

void PeopleScanner::stop()
{
    // Set before the waits, so photo tasks that haven't begun return at once and only those under
    // way are waited for.
    m_closing = true;
    // The scans first: once they have ended, no task starts readers any more.
    m_pool.waitForDone();
    m_readers.waitForDone();
}

QString PeopleScanner::folderKey(const Project &project)
{
    return Project::standardised(project.folder);
}

std::optional<PeopleScanner::Job> PeopleScanner::job(const QString &folderKey) const
{
    const auto found = m_jobs.constFind(folderKey);
    return found == m_jobs.cend() ? std::nullopt : std::optional(*found);
}

void PeopleScanner::scan(const Project &project, const std::optional<QStringList> &only)
{
    const QString key = folderKey(project);
    if (!FaceDetector::available() || m_running.contains(key) || !QFileInfo::exists(project.folder))
        return;
    // Marked on the main thread before the task starts, so a second call for the same folder is
    // turned away until finishScan() or endWithNothingRead() removes the key.
    m_running.insert(key);
    m_jobs.insert(key, Job{project, 0, 0, QDateTime::currentDateTimeUtc(), std::nullopt, 0, false, std::nullopt});
    post();

    auto progress = std::make_shared<Progress>();
    auto *timer = new QTimer(this);
    timer->setInterval(progressInterval);
    connect(timer, &QTimer::timeout, this, [this, key, progress] { copyProgress(key, *progress); });
    timer->start();
    m_timers.insert(key, timer);

    // No value means every photo is a candidate; an empty list gives an empty set, and then none
    // is read.
    std::optional<QSet<QString>> onlyPaths;
    if (only) {
        onlyPaths.emplace();
        for (const QString &file : *only)
            onlyPaths->insert(Project::standardised(file));
    }
    // Looked up here because m_people belongs to the main thread; the task gets the answer as a
    // copy.
    const bool known = m_people.contains(key);
    m_pool.start([this, project, key, onlyPaths, known, progress] { runScan(project, key, onlyPaths, known, progress); });
}

void PeopleScanner::runScan(const Project &project, const QString &key, const std::optional<QSet<QString>> &only,
                            bool known, std::shared_ptr<Progress> progress)
{
    const FaceStore store(project.folder);
    const QHash<QString, PhotoFaces> stored = store.load();
    const QStringList all = photos(project);
    QStringList toRead;
    for (const QString &photo : all) {
        if (only && !only->contains(Project::standardised(photo)))
            continue;
        const QFileInfo info(photo);
        const QDateTime modified = info.fileTime(QFileDevice::FileModificationTime);
        const auto record = stored.constFind(store.relative(photo));
        if (!isCurrent(record == stored.cend() ? std::nullopt : std::optional(*record),
                       info.exists() ? info.size() : -1,
                       modified.isValid() ? double(modified.toMSecsSinceEpoch()) / 1000 : 0))
            toRead.append(photo);
    }
    // Without people in memory the scan goes on even with nothing to read, so the first scan of a
    // process still groups the stored records.
    if (toRead.isEmpty() && known) {
        QMetaObject::invokeMethod(this, [this, key] { endWithNothingRead(key); }, Qt::QueuedConnection);
        return;
    }

    {
        const std::scoped_lock lock(progress->lock);
        progress->total = int(toRead.size());
    }
    FaceBatch batch(store);
    // Blocks this task until the last photo is done, which is why the lambda may hold references
    // to locals.
    QtConcurrent::blockingMap(&m_readers, toRead, [this, &store, &batch, &progress](const QString &photo) {
        if (m_closing)
            return;
        // A photo that gives no record still counts as done, so the count can reach the total.
        batch.add(readPhoto(photo, store));
        const std::scoped_lock lock(progress->lock);
        ++progress->done;
    });
    // Must come before the file is loaded again, or the last partial batch would be missing from
    // the groups. Of 450 records, add() writes two batches of 200 and this writes the last 50.
    const std::optional<FaceBatch::Unsaved> unsaved = batch.finish();
    if (m_closing)
        return;

    // Built from all the photos and not from those read, so a scan limited by `only` keeps the
    // records of the others.
    QSet<QString> keep;
    for (const QString &photo : all)
        keep.insert(store.relative(photo));
    QHash<QString, PhotoFaces> records = store.load();
    if (needsCompaction(records.size(), keep.size())) {
        store.compact(keep);
        records = store.load();
    }
    const Grouped grouped = group(records.values(), keep, project.folder);
    const int read = int(toRead.size());
    QMetaObject::invokeMethod(
        this, [this, project, key, grouped, read, unsaved] { finishScan(project, key, grouped, read, unsaved); },
        Qt::QueuedConnection);
}

PeopleScanner::Grouped PeopleScanner::group(const QList<PhotoFaces> &records, const QSet<QString> &keep,
                                            const QString &projectFolder)
{
    // The file may still hold records of photos that have left the project, as it isn't compacted
    // at every scan.
    QList<PhotoFaces> kept;
    for (const PhotoFaces &record : records)
        if (keep.contains(record.path))
            kept.append(record);
    Grouped grouped;
    // Numbered before the corrections are read: a later number has read later corrections.
    grouped.grouping = ++m_groupings;
    grouped.people = m_group(kept, PeopleEdits::load(projectFolder));
    return grouped;
}

void PeopleScanner::regroup(const Project &project, std::function<void()> then)
{
    const QString key = folderKey(project);
    // Doesn't look at m_running, so it may overlap a scan of the same project; the grouping
    // numbers decide whose people stay.
    m_pool.start(
        [this, project, key, then = std::move(then)] {
            const FaceStore store(project.folder);
            QSet<QString> keep;
            for (const QString &photo : photos(project))
                keep.insert(store.relative(photo));
            const Grouped grouped = group(store.load().values(), keep, project.folder);
            QMetaObject::invokeMethod(
                this,
                [this, key, grouped, then] {
                    // Stored before `then` runs, so the callback finds the latest people in place.
                    storePeople(key, grouped);
                    post();
                    if (then)
                        then();
                },
                Qt::QueuedConnection);
        },
        // Someone is waiting for their correction to show.
        QThread::HighPriority);
}

void PeopleScanner::copyProgress(const QString &key, Progress &progress)
{
    const auto found = m_jobs.find(key);
    if (found == m_jobs.end() || found->finished)
        return;
    int done = 0;
    int total = 0;
    {
        // Held just for the copy, so the readers don't wait while the change is posted.
        const std::scoped_lock lock(progress.lock);
        done = progress.done;
        total = progress.total;
    }
    if (done == found->done && total == found->total)
        return;
    found->done = done;
    found->total = total;
    post();
}

void PeopleScanner::endWithNothingRead(const QString &key)
{
    // Removing the job leaves no finished row for a scan that had no work; the people already in
    // memory stay.
    stopTimer(key);
    m_running.remove(key);
    m_jobs.remove(key);
    post();
}

void PeopleScanner::finishScan(const Project &project, const QString &key, const Grouped &grouped, int read,
                               const std::optional<FaceBatch::Unsaved> &unsaved)
{
    stopTimer(key);
    storePeople(key, grouped);
    m_running.remove(key);
    Job job = m_jobs.value(key, Job{project, 0, 0, QDateTime::currentDateTimeUtc(), std::nullopt, 0, false, std::nullopt});
    // The timer's last copy may lag behind, so both counts are set to the final number here.
    job.done = read;
    job.total = read;
    job.finished = QDateTime::currentDateTimeUtc();
    job.unsaved = unsaved;
    // Someone found on a single photo isn't counted: people on 5, 1 and 2 photos give 2.
    job.people = int(std::count_if(grouped.people.cbegin(), grouped.people.cend(),
                                   [](const PeopleGrouper::Person &person) { return person.photos().size() > 1; }));
    m_jobs.insert(key, job);
    post();
}

void PeopleScanner::storePeople(const QString &key, const Grouped &grouped)
{
    // Numbers start at 1, so a folder's first result passes. If grouping 5 is stored and 4 arrives
    // late, 4 is dropped.
    if (grouped.grouping < m_storedGrouping.value(key, 0))
        return;
    m_storedGrouping.insert(key, grouped.grouping);
    m_people.insert(key, grouped.people);
}

void PeopleScanner::stopTimer(const QString &key)
{
    // take() also clears the entry and gives null when there is none, so a repeated call does
    // nothing.
    if (QTimer *timer = m_timers.take(key)) {
        timer->stop();
        timer->deleteLater();
    }
}

void PeopleScanner::dismiss(const QString &key)
{
    if (!key.startsWith(rowKeyPrefix))
        return;
    // The rest of the key is the folder key: "people|/a/b" looks up "/a/b".
    const auto found = m_jobs.find(key.mid(rowKeyPrefix.size()));
    if (found == m_jobs.end() || !found->finished)
        return;
    // The job stays in the table, so job() still returns it after its row is gone.
    found->dismissed = true;
    post();
}

std::optional<QPointF> PeopleScanner::faceCentre(const QList<PeopleGrouper::Person> &people, const QString &personID,
                                                 const QString &relativePath)
{
    const auto person = std::find_if(people.cbegin(), people.cend(),
                                     [&personID](const PeopleGrouper::Person &each) { return each.id == personID; });
    if (person == people.cend())
        return std::nullopt;
    // Between faces of equal size the first one wins. The pointer refers into `people`, which the
    // caller keeps alive during the call.
    const PeopleGrouper::FaceRef *largest = nullptr;
    for (const PeopleGrouper::FaceRef &face : person->faces)
        if (face.path == relativePath && (!largest || face.size > largest->size))
            largest = &face;
    if (!largest || largest->box.size() != 4)
        return std::nullopt;
    const QList<float> &box = largest->box;
    // The box is left, top, width and height as fractions from the top left, and the height is
    // flipped: 0.2, 0.1, 0.2, 0.4 gives x 0.3 and y 1 - 0.3 = 0.7.
    return QPointF(box[0] + box[2] / 2, 1 - (box[1] + box[3] / 2));
}

void PeopleScanner::post()
{
    Notifications::center().post(changed);
}
