#include "Korvelo/ContactSheet/Pictures/PictureJob.h"

#include <QRunnable>

// Owned by the pool while queued and running (auto-delete), by the job only between a
// successful tryTake() and its deletion. Its destructor is the job's one end.
class PictureJobRunnable : public QRunnable
{
public:
    PictureJobRunnable(std::shared_ptr<PictureJob> job, PictureJob::Work work, std::function<void()> ended)
        : m_job(std::move(job)), m_work(std::move(work)), m_ended(std::move(ended))
    {
    }

    ~PictureJobRunnable() override
    {
        {
            // A pool's clear() deletes waiting runnables behind the job's back.
            std::scoped_lock guard(m_job->m_mutex);
            if (m_job->m_waiting == this)
                m_job->m_waiting = nullptr;
        }
        if (m_ended)
            m_ended();
    }

    void run() override
    {
        {
            std::scoped_lock guard(m_job->m_mutex);
            m_job->m_waiting = nullptr;
        }
        if (m_job->isCancelled())
            return;
        m_job->m_executing = true;
        m_work(m_job);
        m_job->m_executing = false;
    }

private:
    std::shared_ptr<PictureJob> m_job;
    PictureJob::Work m_work;
    std::function<void()> m_ended;
};

std::shared_ptr<PictureJob> PictureJob::start(QThreadPool &pool, int priority, Work work, std::function<void()> ended)
{
    std::shared_ptr<PictureJob> job(new PictureJob);
    auto *runnable = new PictureJobRunnable(job, std::move(work), std::move(ended));
    {
        std::scoped_lock guard(job->m_mutex);
        job->m_pool = &pool;
        job->m_waiting = runnable;
        // Inside the lock, so that the runnable cannot begin (and clear m_waiting) before
        // m_waiting names it.
        pool.start(runnable, priority);
    }
    return job;
}

PictureJobRunnable *PictureJob::takeWaiting()
{
    if (m_waiting == nullptr || !m_pool->tryTake(m_waiting))
        return nullptr;
    return std::exchange(m_waiting, nullptr);
}

void PictureJob::cancel()
{
    m_cancelled = true;
    PictureJobRunnable *taken = nullptr;
    {
        std::scoped_lock guard(m_mutex);
        taken = takeWaiting();
    }
    // Outside the lock: its end step may take other locks.
    delete taken;
}

void PictureJob::setPriority(int priority)
{
    std::scoped_lock guard(m_mutex);
    if (PictureJobRunnable *taken = takeWaiting()) {
        m_waiting = taken;
        m_pool->start(taken, priority);
    }
}
