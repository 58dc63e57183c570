/*
 * Calls a function periodically on a dedicated thread, which sleeps on a condition variable
 * between calls so that destruction can cut the wait short.
 */
#include "Platform/Threads/RepeatingTask.h"

#include <condition_variable>
#include <mutex>
#include <thread>

struct RepeatingTask::State
{
    std::chrono::milliseconds interval;
    std::function<bool()> callback;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopped = false;
    std::thread thread;

    // The thread owns a share of the state, so it stays valid when the task is destroyed
    // from inside the callback.
    static void loop(std::shared_ptr<State> state)
    {
        for (;;) {
            {
                std::unique_lock lock(state->mutex);
                // True means stopped, even if that was set before the wait began; a timeout gives
                // false and leads to the next call.
                if (state->wake.wait_for(lock, state->interval, [&] { return state->stopped; }))
                    return;
            }
            // Called with the mutex released, so the callback may destroy the task, whose
            // destructor takes the same mutex.
            if (!state->callback())
                return;
        }
    }
};

RepeatingTask::RepeatingTask(std::chrono::milliseconds interval, std::function<bool()> callback)
    : m_state(std::make_shared<State>())
{
    m_state->interval = interval;
    m_state->callback = std::move(callback);
    m_state->thread = std::thread(&State::loop, m_state);
}

RepeatingTask::~RepeatingTask()
{
    {
        const std::scoped_lock lock(m_state->mutex);
        m_state->stopped = true;
    }
    m_state->wake.notify_all();
    // A thread can't join itself, so inside the callback it is detached and ends at the loop's
    // next check.
    if (m_state->thread.get_id() == std::this_thread::get_id())
        m_state->thread.detach();
    else
        m_state->thread.join();
}
