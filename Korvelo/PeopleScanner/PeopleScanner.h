#pragma once

#include "Korvelo/Common/Controls/TaskRow.h"
#include "Korvelo/PeopleScanner/FaceBatch.h"
#include "KorveloCore/Analysis/PeopleEdits.h"
#include "KorveloCore/Analysis/PeopleGrouper.h"
#include "KorveloCore/Analysis/PhotoFaces.h"
#include "KorveloCore/Projects/Project.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <optional>

class QTimer;

// Keeps each project's faces file up to date and its faces grouped into people: a scan
// reads the photos that are new or changed since they were last read (faces and words),
// appends them to the faces file and groups every stored face of the project with the
// user's corrections; a regroup groups again from the faces file alone, after a name, a
// merge or a correction. The latest people of each project stay in memory for the life of
// the process, and the work shows as rows of the navigator's task list.
//
// Every table is keyed by the project's folder key: the standardised path of its folder.
// "PeopleScanner.changed" is posted (on the main thread, no sender) whenever a scan
// starts, advances, ends or regroups, and when a finished row is dismissed.
//
// Threads: every member is called on the main thread and returns at once. Scans and
// regroups run on the scanner's pool, and a scan reads its photos on a pool of readers,
// one task per photo on every core; results come back queued.
class PeopleScanner : public QObject
{
    Q_OBJECT

public:
    static inline const QString changed = QStringLiteral("PeopleScanner.changed");
    // Row keys start with this, followed by the folder key.
    static inline const QString rowKeyPrefix = QStringLiteral("people|");

    // The latest scan of a project.
    struct Job
    {
        Project project;
        int total = 0; // photos this scan reads
        int done = 0;
        QDateTime started;
        std::optional<QDateTime> finished;
        int people = 0; // people on more than one photo, once finished
        bool dismissed = false;
        std::optional<FaceBatch::Unsaved> unsaved; // records the faces file missed, once finished
    };

    using Grouping = std::function<QList<PeopleGrouper::Person>(const QList<PhotoFaces> &, const PeopleEdits &)>;

    static PeopleScanner &shared();
    // `group` turns the records and corrections into people.
    explicit PeopleScanner(Grouping group = PeopleGrouper::group, QObject *parent = nullptr);
    // Stops, as stop() does.
    ~PeopleScanner() override;
    // Waits for the photos being read and keeps their records, and joins every thread the
    // scans started; a quitting program does not wait for the rest, which the next scan
    // reads. Scans asked for afterwards do nothing. A quitting program stops the shared
    // scanner before its exit handlers free what the face network reads from.
    void stop();

    // Scans the project; with `only`, just those of its photos are candidates for reading,
    // while the grouping still covers all of them. Dropped without a face model, while the
    // project is being scanned, and when its folder is gone.
    void scan(const Project &project, const std::optional<QStringList> &only = std::nullopt);
    // Groups the project's stored faces again, then calls `then` (main thread).
    void regroup(const Project &project, std::function<void()> then = {});
    // Dismisses the finished row of this key; keys of other task sources are ignored.
    void dismiss(const QString &key);
    QList<TaskRow> rows() const;

    QList<PeopleGrouper::Person> people(const QString &folderKey) const { return m_people.value(folderKey); }
    bool hasPeople(const QString &folderKey) const { return m_people.contains(folderKey); }
    std::optional<Job> job(const QString &folderKey) const;
    bool isRunning(const QString &folderKey) const { return m_running.contains(folderKey); }

    static QString folderKey(const Project &project);
    // The photo files a scan reads, in scan order: those under the project's RAW folder,
    // without duplicate copies, Selects folders, the finals and the live requests. Any
    // thread.
    static QStringList photos(const Project &project);
    // Whether a photo's record still describes the file: it holds the photo's words, its
    // size is the file's (-1 when unreadable) and its time lies within a second of the
    // file's (seconds since 1970, 0 when unreadable). Copies and restores move times by
    // up to a second on file systems of coarse time stamps. With the embedding network, a
    // record with a face large enough to be told apart but without an embedding is not.
    static bool isCurrent(const std::optional<PhotoFaces> &record, qint64 size, double modified);
    // Whether a faces file of `records` holds so many records of photos no longer in the
    // project that it is worth rewriting with the `keeping` ones alone.
    static bool needsCompaction(qsizetype records, qsizetype keeping);
    // The rows of these jobs at `now`: the two latest of those running or finished within
    // the hour and not dismissed, running ones first.
    static QList<TaskRow> rows(const QList<Job> &jobs, const QDateTime &now);
    // The centre of the person's largest face on the photo (relative path), as a fraction
    // from the bottom left, as the loupe's zoom targets are; none without such a face.
    static std::optional<QPointF> faceCentre(const QList<PeopleGrouper::Person> &people, const QString &personID,
                                             const QString &relativePath);
    // " · under a minute", " · about N min", or nothing before 21 photos are done.
    static QString estimate(int done, int total, double elapsedSeconds);

private:
    struct Progress;
    struct Grouped
    {
        QList<PeopleGrouper::Person> people;
        quint64 grouping = 0;
    };

    void runScan(const Project &project, const QString &key, const std::optional<QSet<QString>> &only, bool known,
                 std::shared_ptr<Progress> progress);
    Grouped group(const QList<PhotoFaces> &records, const QSet<QString> &keep, const QString &projectFolder);
    void copyProgress(const QString &key, Progress &progress);
    void endWithNothingRead(const QString &key);
    void finishScan(const Project &project, const QString &key, const Grouped &grouped, int read,
                    const std::optional<FaceBatch::Unsaved> &unsaved);
    // Stores the people unless a grouping that started later has stored its own.
    void storePeople(const QString &key, const Grouped &grouped);
    void stopTimer(const QString &key);
    void post();

    Grouping m_group;
    QHash<QString, Job> m_jobs;
    QHash<QString, QList<PeopleGrouper::Person>> m_people;
    QSet<QString> m_running;
    QHash<QString, QTimer *> m_timers;
    // Groupings are numbered as they load the corrections, so the people of an older one
    // never replace those of a newer one that finished first.
    std::atomic<quint64> m_groupings = 0;
    QHash<QString, quint64> m_storedGrouping;
    std::atomic<bool> m_closing = false;
    // Reads the photos of the scans, one task per photo. Apart from m_pool, whose scan task
    // waits for its photos: that task would hold one of the cores, and m_pool's threads
    // would start threads on their own pool while it closes.
    QThreadPool m_readers;
    // Last member: destroyed first, waiting for the tasks that use the members above.
    QThreadPool m_pool;
};
