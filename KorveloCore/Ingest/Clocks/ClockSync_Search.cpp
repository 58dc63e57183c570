#include "KorveloCore/Ingest/Clocks/ClockSync.h"

#include "Platform/Threads/OperationQueue.h"

#include <QSet>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Photos at each end of a camera's run: a clock is photographed first or last thing.
constexpr int endPhotos = 40;
// More clock shots than this add nothing to a median of three.
constexpr int enoughShots = 3;
constexpr int progressEvery = 20;

// One camera's jobs: its newest photos first, then its oldest, then (unless only the ends
// are wanted) the middle in time order.
QList<ClockSync::Look> cameraLooks(const QString &key, QList<ClockSync::Photo> photos, bool endsOnly)
{
    std::stable_sort(photos.begin(), photos.end(),
                     [](const ClockSync::Photo &a, const ClockSync::Photo &b) { return a.camera < b.camera; });
    const qsizetype n = photos.size();
    const qsizetype ends = std::min<qsizetype>(endPhotos, n);
    QList<ClockSync::Look> jobs;
    QSet<QString> last;
    for (qsizetype i = n - 1; i >= n - ends; --i) {
        jobs.append({key, photos[i], true});
        last.insert(photos[i].path);
    }
    QSet<QString> first;
    for (qsizetype i = 0; i < ends; ++i) {
        first.insert(photos[i].path);
        if (!last.contains(photos[i].path))
            jobs.append({key, photos[i], true});
    }
    if (!endsOnly)
        for (const ClockSync::Photo &photo : photos)
            if (!first.contains(photo.path) && !last.contains(photo.path))
                jobs.append({key, photo, false});
    return jobs;
}

} // namespace

// Every camera gets a turn before any camera gets another.
QList<ClockSync::Look> ClockSync::searchOrder(const Photos &photos, bool endsOnly)
{
    std::vector<QList<Look>> lists;
    qsizetype longest = 0;
    for (auto camera = photos.cbegin(); camera != photos.cend(); ++camera) { // keys in order
        lists.push_back(cameraLooks(camera.key(), camera.value(), endsOnly));
        longest = std::max(longest, lists.back().size());
    }
    QList<Look> jobs;
    for (qsizetype i = 0; i < longest; ++i)
        for (const QList<Look> &list : lists)
            if (i < list.size())
                jobs.append(list[i]);
    return jobs;
}

namespace {

struct State
{
    std::mutex lock;
    ClockSync::Shots found;
    int done = 0;
};

} // namespace

ClockSync::Shots ClockSync::search(const Photos &photos, bool endsOnly, int threads,
                                   const std::function<bool()> &isCancelled,
                                   const std::function<void(int done, int total)> &progress)
{
    const QList<Look> jobs = searchOrder(photos, endsOnly);
    const int total = int(jobs.size());
    State state;
    {
        OperationQueue queue(QStringLiteral("Clock shots"), std::max(threads, 1));
        for (const Look &job : jobs) {
            queue.add([&state, &isCancelled, &progress, job, total] {
                qsizetype had = 0;
                {
                    const std::scoped_lock held(state.lock);
                    had = state.found.value(job.key).size();
                }
                // Neither the load nor the caller's functions run under the lock.
                const bool skip = isCancelled() || had >= enoughShots || (!job.end && had >= 1);
                const std::optional<Reading> reading = skip ? std::nullopt : readClock(job.photo.path);
                int done = 0;
                {
                    const std::scoped_lock held(state.lock);
                    // Checked again: other workers may have filled the camera meanwhile.
                    if (reading && state.found.value(job.key).size() < enoughShots)
                        state.found[job.key].append({*reading, job.photo.camera});
                    done = ++state.done;
                }
                if (progress && (done == total || done % progressEvery == 0))
                    progress(done, total);
            });
        }
        queue.waitUntilIdle();
    }
    return state.found;
}
