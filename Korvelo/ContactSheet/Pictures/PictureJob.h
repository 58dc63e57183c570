#pragma once

#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class PictureJobRunnable;

// One picture load queued on a thread pool. It can be cancelled and re-prioritised until it
// starts; its work checks isCancelled() at its start and runs on regardless once begun.
// The `ended` step runs exactly once when the job is over: after its work, when it is
// cancelled before starting, or when its pool drops it with clear(). That is what keeps
// the picture traffic count sound.
//
// Thread safety: every member may be called from any thread.
class PictureJob
{
public:
    using Work = std::function<void(const std::shared_ptr<PictureJob> &job)>;

    // Higher runs sooner among the jobs still waiting in one pool.
    enum Priority { Normal = 0, High = 4, VeryHigh = 8 };

    static std::shared_ptr<PictureJob> start(QThreadPool &pool, int priority, Work work,
                                             std::function<void()> ended = {});

    bool isCancelled() const { return m_cancelled; }
    bool isExecuting() const { return m_executing; }

    // Marks the job cancelled; one still waiting leaves its pool at once.
    void cancel();
    // Moves a job still waiting to `priority`; a started job is left alone.
    void setPriority(int priority);

private:
    friend class PictureJobRunnable;

    PictureJob() = default;
    // Under m_mutex: the runnable while it waits in m_pool, null once it has begun or left.
    PictureJobRunnable *takeWaiting();

    std::atomic<bool> m_cancelled = false;
    std::atomic<bool> m_executing = false;
    std::mutex m_mutex;
    QThreadPool *m_pool = nullptr;
    PictureJobRunnable *m_waiting = nullptr;
};
