/*
 * Builds missing thumbnails in the background, one job per key, and describes the jobs as task
 * rows. build() enters a Job for display and a Run shared with the workers, then gives the job a
 * thread that feeds its files to a small pool of its own. While it works, tick() copies the Run's
 * counts into the Job; at the end finish() is posted to the main thread and settles the outcome.
 * The Job table stays with the main thread, and workers touch only the Run.
 */
#include "Korvelo/ContactSheet/Pictures/ThumbBuilder.h"

#include "Korvelo/ContactSheet/Pictures/PictureTraffic.h"
#include "KorveloCore/Photos/ThumbCache.h"
#include "KorveloCore/Support/DateText.h"
#include "Platform/Threads/MainThread.h"
#include "Platform/Desktop/Notifications.h"

#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace {

// Photos a second assumed before a job has measured its own pace.
constexpr double assumedRate = 4.9;

QString formatted(int count)
{
    return QLocale().toString(count);
}

QString remainingText(const ThumbBuilder::Job &job, const QDateTime &now)
{
    const int left = job.total - job.done;
    // Up to 20 photos the job's own pace says too little, and at 0 it would divide by zero, so the
    // assumed rate is used: 980 left gives 200 s, shown as 4 min. Later, 100 done in 50 s with 900
    // left gives 450 s, shown as 8 min.
    const double seconds = job.done <= 20 ? left / assumedRate
                                          : double(job.started.msecsTo(now)) / 1000.0 / job.done * left;
    if (seconds < 60)
        return QStringLiteral(" · under a minute");
    if (seconds < 5400)
        return QStringLiteral(" · about %1 min").arg(qint64(std::ceil(seconds / 60)));
    return QStringLiteral(" · about %1 h").arg(qint64(std::round(seconds / 3600)));
}

} // namespace

// What a job's workers share. Each part sits behind its own lock.
struct ThumbBuilder::Run
{
    // Set by stopAll() or by hasRoom(); workers read it between steps, so a file already being
    // decoded is still finished.
    std::atomic<bool> stop = false;

    std::mutex countsMutex;
    int done = 0;
    int failed = 0;

    std::mutex usedMutex;
    qint64 used = 0;
    qint64 limit = 0;
    // Tells a stop caused by the size limit from one asked for through stopAll().
    bool full = false;

    void count(bool failedFile)
    {
        std::scoped_lock guard(countsMutex);
        // Failed files count as done too, so the number built is done minus failed.
        ++done;
        if (failedFile)
            ++failed;
    }

    std::pair<int, int> counts()
    {
        // Both numbers are read under one lock, so they belong to the same moment.
        std::scoped_lock guard(countsMutex);
        return {done, failed};
    }

    // Reserves room for one more thumbnail, or marks the job full and stops it.
    bool hasRoom()
    {
        std::scoped_lock guard(usedMutex);
        // A thumbnail that would bring the total exactly to the limit still fits.
        if (used + ThumbCache::bytesPerPhoto > limit) {
            full = true;
            stop = true;
            return false;
        }
        return true;
    }

    // The limit is checked against the planning size instead of measuring each written file.
    void addStored()
    {
        std::scoped_lock guard(usedMutex);
        used += ThumbCache::bytesPerPhoto;
    }

    // One file: wait for quiet, then build its thumbnail unless it is cached.
    void build(const ThumbItem &item, const PictureSources &sources);

    bool isFull()
    {
        std::scoped_lock guard(usedMutex);
        return full;
    }
};

void ThumbBuilder::Run::build(const ThumbItem &item, const PictureSources &sources)
{
    // Files skipped after a stop are not counted at all, so a stopped job shows fewer done than
    // its total.
    if (stop || !hasRoom())
        return;
    PictureTraffic::waitForQuiet();
    // The wait above has no time limit and does not watch the flag, so a stop may have come in
    // meanwhile.
    if (stop)
        return;
    const auto has = [&] { return sources.hasCachedThumb(item.file, item.modified, pixels, item.display); };
    if (!has()) {
        const QImage image = sources.preview(item.file, pixels, item.display, true);
        // An unreadable picture or a failed store falls through to the last line, which counts a
        // failure unless the thumbnail is in the cache by then.
        if (!image.isNull() && sources.storeThumb(image, item.file, item.modified, pixels, item.display)) {
            addStored();
            count(false);
            return;
        }
    }
    // Cached before the job began counts as done, not failed.
    count(!has());
}

ThumbBuilder &ThumbBuilder::shared()
{
    static ThumbBuilder builder;
    return builder;
}

ThumbBuilder::ThumbBuilder(PictureSources sources)
    : m_sources(std::make_shared<const PictureSources>(std::move(sources))),
      m_self(std::make_shared<ThumbBuilder *>(this))
{
    // A job's thread mostly waits for its own file pool, so many are allowed; with few, one long
    // job would hold up the others.
    m_jobQueue.setMaxThreadCount(64);
}

ThumbBuilder::~ThumbBuilder()
{
    // Reset first, so that a finish() already posted finds no builder. Then the timers go, and the
    // running jobs are told to stop before the wait for their threads.
    m_self.reset();
    m_timers.clear();
    stopAll();
    m_jobQueue.waitForDone();
}

void ThumbBuilder::post() const
{
    Notifications::center().post(changed);
}

void ThumbBuilder::build(const QList<ThumbItem> &items, const QString &key, const QString &title)
{
    // A second request for a running key is ignored. A finished job under the same key is
    // replaced, which also brings back a dismissed row.
    if (items.isEmpty() || isRunning(key))
        return;
    auto run = std::make_shared<Run>();
    m_runs.insert(key, run);
    Job job;
    job.key = key;
    job.title = title;
    job.total = int(items.size());
    job.started = QDateTime::currentDateTime();
    m_jobs.insert(key, job);
    post();

    auto timer = std::make_unique<QTimer>();
    timer->setInterval(500);
    // Holds a plain `this`, which is sound because the timer lives in m_timers and the destructor
    // clears that.
    QObject::connect(timer.get(), &QTimer::timeout, [this, key, run] { tick(key, run); });
    timer->start();
    m_timers[key] = std::move(timer);

    const std::weak_ptr<ThumbBuilder *> builder = m_self;
    m_jobQueue.start([builder, key, run, items, sources = m_sources] {
        {
            // Measured once, before the first file starts. After that only addStored() moves the
            // figure, so thumbnails stored by others during the job are not noticed.
            std::scoped_lock guard(run->usedMutex);
            run->limit = sources->cacheLimitBytes();
            run->used = sources->cacheBytes();
        }
        // A pool of the job's own, so that waitForDone() below waits for this job's files and no
        // others.
        QThreadPool files;
        files.setMaxThreadCount(4);
        for (const ThumbItem &item : items)
            files.start([item, run, sources] { run->build(item, *sources); });
        files.waitForDone();
        MainThread::post([builder, key, run] {
            if (const auto self = builder.lock())
                (*self)->finish(key, run);
        });
    });
}

// Progress reaches the main thread at most twice a second, and only when it moved.
void ThumbBuilder::tick(const QString &key, const std::shared_ptr<Run> &run)
{
    const auto found = m_jobs.find(key);
    if (found == m_jobs.end() || found->finished)
        return;
    const auto [done, failed] = run->counts();
    if (done == found->done && failed == found->failed)
        return;
    found->done = done;
    found->failed = failed;
    post();
}

void ThumbBuilder::finish(const QString &key, const std::shared_ptr<Run> &run)
{
    // The timer goes first: no tick is needed once the final counts are taken.
    m_timers.erase(key);
    Job job = m_jobs.value(key);
    if (job.key.isEmpty()) {
        job.key = key;
        job.started = QDateTime::currentDateTime();
    }
    // Read afresh from the Run, as the last tick may be up to half a second old.
    std::tie(job.done, job.failed) = run->counts();
    job.finished = QDateTime::currentDateTime();
    job.full = run->isFull();
    // Running out of room sets the stop flag too, so the full case has to be told apart here.
    job.stopped = run->stop && !job.full;
    m_jobs.insert(key, job);
    m_runs.remove(key);
    post();
}

bool ThumbBuilder::isRunning(const QString &key) const
{
    const auto found = m_jobs.constFind(key);
    return found != m_jobs.constEnd() && !found->finished;
}

bool ThumbBuilder::anyRunning() const
{
    return std::any_of(m_jobs.cbegin(), m_jobs.cend(), [](const Job &job) { return !job.finished; });
}

std::optional<ThumbBuilder::Job> ThumbBuilder::job(const QString &key) const
{
    const auto found = m_jobs.constFind(key);
    return found == m_jobs.constEnd() ? std::nullopt : std::optional<Job>(*found);
}

// Only raises the flags and returns at once; each job still ends through finish() when its workers
// have run out.
void ThumbBuilder::stopAll()
{
    for (const std::shared_ptr<Run> &run : std::as_const(m_runs))
        run->stop = true;
}

void ThumbBuilder::dismiss(const QString &rowKey)
{
    static const QString prefix = QStringLiteral("thumbs|");
    if (!rowKey.startsWith(prefix))
        return;
    // The row key is the prefix plus the job's key, as row() writes it. Only finished jobs get
    // one, so a running job can't be dismissed.
    const auto found = m_jobs.find(rowKey.mid(prefix.size()));
    if (found == m_jobs.end() || !found->finished)
        return;
    found->dismissed = true;
    post();
}

QList<TaskRow> ThumbBuilder::rows() const
{
    return rows(QDateTime::currentDateTime());
}

// Gives at most two rows: unfinished jobs first, then the latest finished. A finished job drops
// out after an hour, so at 3599 s it still shows and at 3600 s it does not.
QList<TaskRow> ThumbBuilder::rows(const QDateTime &now) const
{
    QList<Job> shown;
    for (const Job &job : m_jobs) {
        if (!job.dismissed && (!job.finished || job.finished->secsTo(now) < 3600))
            shown.append(job);
    }
    std::stable_sort(shown.begin(), shown.end(), [](const Job &a, const Job &b) {
        // Two unfinished jobs compare as equal, and the stable sort leaves them in the table's
        // order.
        if (!a.finished || !b.finished)
            return !a.finished && b.finished;
        return *a.finished > *b.finished;
    });
    QList<TaskRow> result;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, shown.size()); ++i)
        result.append(row(shown.at(i), now));
    return result;
}

TaskRow ThumbBuilder::row(const Job &job, const QDateTime &now)
{
    TaskRow row;
    if (!job.finished) {
        row.title = QStringLiteral("Building thumbnails · ") + job.title;
        row.detail = formatted(job.done) + QStringLiteral(" of ") + formatted(job.total) + QStringLiteral(" photos")
            + remainingText(job, now);
        row.fraction = job.total < 1 ? 0.0 : double(job.done) / job.total;
        row.showsBar = true;
        row.state = TaskRow::State::Working;
        return row;
    }
    const int built = job.done - job.failed;
    QString lead = QStringLiteral("Thumbnails: stopped");
    QString summary;
    if (job.full) {
        summary = QStringLiteral("Stopped: the thumbnail cache is full (Settings › Caching)");
    } else if (job.stopped) {
        summary = QStringLiteral("Stopped · ") + formatted(built) + QStringLiteral(" of ") + formatted(job.total)
            + QStringLiteral(" photos");
    } else {
        lead = QStringLiteral("✓ Thumbnails built");
        summary = formatted(built) + QStringLiteral(" photos");
        if (job.failed >= 1)
            summary += QStringLiteral(" · ") + formatted(job.failed) + QStringLiteral(" couldn't be read");
    }
    row.title = lead + QStringLiteral(" · ") + job.title;
    row.detail = summary + QStringLiteral(" · ") + DateText::hourAndMinute(*job.finished);
    row.fraction = 1.0;
    row.showsBar = false;
    row.key = QStringLiteral("thumbs|") + job.key;
    // A job stopped by request with no failures is shown as done, not as a problem.
    row.state = job.failed > 0 || job.full ? TaskRow::State::Problem : TaskRow::State::Done;
    return row;
}

QList<ThumbItem> ThumbBuilder::missing(const QList<ThumbItem> &items, int pixels, const PictureSources &sources)
{
    QList<ThumbItem> result;
    for (const ThumbItem &item : items) {
        // A file the cache policy leaves out is not missing, since building it would keep nothing.
        if (sources.cacheApplies(item.file) && !sources.hasCachedThumb(item.file, item.modified, pixels, item.display))
            result.append(item);
    }
    return result;
}

// Uses the assumed pace alone: 490 photos take 100 s, shown as 2 minutes. From 90 minutes on it
// rounds to half hours: 29,400 photos take 6000 s, or 1.67 hours, shown as 1.5.
QString ThumbBuilder::estimate(int count)
{
    const double seconds = count / assumedRate;
    if (seconds < 60)
        return QStringLiteral("under a minute");
    const qint64 minutes = qint64(std::ceil(seconds / 60));
    if (minutes > 89) {
        const double hours = std::round(seconds / 3600 * 2) / 2;
        const QString text = hours == std::floor(hours) ? QString::number(qint64(hours)) : QString::number(hours, 'f', 1);
        return QStringLiteral("about ") + text + QStringLiteral(" hours");
    }
    return QStringLiteral("about %1 minute%2").arg(minutes).arg(minutes == 1 ? QString() : QStringLiteral("s"));
}
