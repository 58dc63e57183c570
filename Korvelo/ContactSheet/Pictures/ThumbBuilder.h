#pragma once

#include "Korvelo/ContactSheet/Pictures/PictureSources.h"
#include "Korvelo/Common/Controls/TaskRow.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QThreadPool>

#include <map>
#include <memory>
#include <optional>

class QTimer;

// One photo to give a cached thumbnail: its file, the orientation it is shown in (an EXIF
// number, absent for the file's own) and its modification date, taken from the same
// places as the image pipeline's, so that the grid later finds the thumbnail under the
// same key.
struct ThumbItem
{
    QString file;
    std::optional<int> display;
    std::optional<QDateTime> modified;
};

// Fills the on-disk thumbnail cache for whole folders in the background, so that a sheet
// on a slow network drive later shows its thumbnails at once. One job per key, four files
// at a time, each waiting until no picture the user waits for is in flight; a job stops
// when the cache would outgrow its limit. Jobs are reported as navigator task rows.
//
// Thread: the builder belongs to the main thread; its workers share only each job's stop
// flag, counts and byte total, each behind its own lock.
class ThumbBuilder
{
public:
    struct Job
    {
        QString key;
        QString title;
        int total = 0;
        int done = 0;   // built, already cached, or failed
        int failed = 0; // ended without a cached thumbnail
        QDateTime started;
        std::optional<QDateTime> finished; // absent while running
        bool stopped = false;   // stopped from the navigator before every file was dealt with
        bool dismissed = false; // the user dismissed the finished row
        bool full = false;      // stopped because the cache reached its limit
    };

    // The long side of every thumbnail built: the grid's thumbnail size.
    static constexpr int pixels = 400;
    // Posted on the main thread, with no sender, after every change of the jobs.
    static inline const QString changed = QStringLiteral("ThumbBuilder.changed");

    // The process's builder, created on first use.
    static ThumbBuilder &shared();

    explicit ThumbBuilder(PictureSources sources = PictureSources::standard());
    // Stops the running jobs and waits for them; their results are dropped.
    ~ThumbBuilder();
    ThumbBuilder(const ThumbBuilder &) = delete;
    ThumbBuilder &operator=(const ThumbBuilder &) = delete;

    // Starts a job and returns at once. An empty list, or a key whose job is still running,
    // starts nothing; a key that finished before is built afresh.
    void build(const QList<ThumbItem> &items, const QString &key, const QString &title);
    bool isRunning(const QString &key) const;
    bool anyRunning() const;
    std::optional<Job> job(const QString &key) const;

    // At most two rows: running jobs first, then the jobs finished within the hour, newest
    // first; dismissed jobs are left out.
    QList<TaskRow> rows() const;
    QList<TaskRow> rows(const QDateTime &now) const;
    // Takes a task-row key; keys not beginning "thumbs|", unknown jobs and running jobs are
    // ignored, since every dismissed row of the navigator is offered here.
    void dismiss(const QString &rowKey);
    // The navigator's "Stop Building Thumbnails": every running job skips its remaining
    // files and finishes as stopped.
    void stopAll();

    // The items, in order, that the cache policy covers and that have no cached thumbnail
    // of `pixels`. Any thread; it asks the file system, so callers use a background queue.
    static QList<ThumbItem> missing(const QList<ThumbItem> &items, int pixels, const PictureSources &sources);
    // How long building `count` thumbnails takes, as the offers word it.
    static QString estimate(int count);
    // The row of one job at `now`.
    static TaskRow row(const Job &job, const QDateTime &now);

private:
    struct Run;

    void tick(const QString &key, const std::shared_ptr<Run> &run);
    void finish(const QString &key, const std::shared_ptr<Run> &run);
    void post() const;

    std::shared_ptr<const PictureSources> m_sources;
    // What queued results hold weakly; reset first on destruction.
    std::shared_ptr<ThumbBuilder *> m_self;
    QHash<QString, Job> m_jobs;
    QHash<QString, std::shared_ptr<Run>> m_runs; // running jobs, by key
    std::map<QString, std::unique_ptr<QTimer>> m_timers; // progress of running jobs, by key
    // Feeds each job's files to its own queue of four and waits for them: one thread a job.
    QThreadPool m_jobQueue;
};
