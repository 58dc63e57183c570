#include "Platform/Threads/OperationQueue.h"

#include "Platform/Threads/ThreadNiceness.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/prctl.h>

struct OperationQueue::State
{
    QByteArray name;
    int width = 1;
    int niceness = 0;

    std::mutex mutex;
    std::condition_variable wake;   // workers: a task, the end of a pause or the end
    std::condition_variable idle;   // waitUntilIdle, finishRunning
    struct Task
    {
        std::function<void()> run;
        bool barrier = false;
    };
    std::deque<Task> tasks;
    std::vector<std::thread> workers;
    int running = 0;
    bool barrierRunning = false;
    bool stopping = false;
    bool holding = false; // finishEveryQueue: no task is kept or started any more
    std::chrono::steady_clock::time_point pausedUntil;

    bool paused() const { return std::chrono::steady_clock::now() < pausedUntil; }

    // A barrier waits for every task before it and holds back every task after it; a
    // narrowed queue lets its surplus workers idle.
    bool mayStartFront() const
    {
        return !barrierRunning && running < width && (!tasks.front().barrier || running == 0);
    }

    // Workers are started lazily: a queue that never runs a task costs no threads.
    void addWorkers(const std::shared_ptr<State> &self)
    {
        while (int(workers.size()) < width && int(tasks.size()) + running > int(workers.size()))
            workers.emplace_back(&State::work, self);
    }

    // Worker threads keep the state alive, so a queue destroyed from inside one of its
    // own tasks leaves that worker something valid to finish with.
    static void work(std::shared_ptr<State> state)
    {
        ::prctl(PR_SET_NAME, state->name.left(15).constData());
        ThreadNiceness::lowerTo(state->niceness);
        std::unique_lock lock(state->mutex);
        for (;;) {
            if (state->stopping)
                return;
            if (state->tasks.empty()) {
                state->wake.wait(lock);
                continue;
            }
            if (state->paused()) {
                state->wake.wait_until(lock, state->pausedUntil);
                continue;
            }
            if (!state->mayStartFront()) {
                state->wake.wait(lock);
                continue;
            }
            Task task = std::move(state->tasks.front());
            state->tasks.pop_front();
            ++state->running;
            state->barrierRunning = task.barrier;
            lock.unlock();
            task.run();
            task.run = nullptr;
            lock.lock();
            --state->running;
            if (task.barrier)
                state->barrierRunning = false;
            if (state->running == 0)
                state->idle.notify_all();
            // A barrier or a held-back task may be waiting for this one to end.
            state->wake.notify_all();
        }
    }
};

// Every queue's state while it lives, for the program's end. Never destroyed: workers
// may outlive the exit handlers.
struct OperationQueue::LiveQueues
{
    std::mutex mutex;
    std::vector<std::weak_ptr<State>> states;

    static LiveQueues &instance()
    {
        static auto *live = new LiveQueues;
        return *live;
    }
};

OperationQueue::OperationQueue(QString name, int width, int niceness)
    : m_state(std::make_shared<State>())
{
    m_state->name = name.toUtf8();
    m_state->width = std::max(1, width);
    m_state->niceness = niceness;
    LiveQueues &live = LiveQueues::instance();
    const std::scoped_lock lock(live.mutex);
    std::erase_if(live.states, [](const std::weak_ptr<State> &state) { return state.expired(); });
    live.states.push_back(m_state);
}

OperationQueue::~OperationQueue()
{
    std::vector<std::thread> workers;
    {
        const std::scoped_lock lock(m_state->mutex);
        m_state->stopping = true;
        m_state->tasks.clear();
        workers.swap(m_state->workers);
    }
    m_state->wake.notify_all();
    m_state->idle.notify_all();
    for (std::thread &worker : workers) {
        if (worker.get_id() == std::this_thread::get_id())
            worker.detach();
        else
            worker.join();
    }
}

void OperationQueue::add(std::function<void()> task)
{
    enqueue(std::move(task), false);
}

void OperationQueue::addBarrier(std::function<void()> task)
{
    enqueue(std::move(task), true);
}

void OperationQueue::enqueue(std::function<void()> task, bool barrier)
{
    {
        const std::scoped_lock lock(m_state->mutex);
        if (m_state->stopping || m_state->holding)
            return;
        m_state->tasks.push_back({std::move(task), barrier});
        m_state->addWorkers(m_state);
    }
    m_state->wake.notify_all();
}

void OperationQueue::setWidth(int width)
{
    {
        const std::scoped_lock lock(m_state->mutex);
        m_state->width = std::max(1, width);
        m_state->addWorkers(m_state);
    }
    m_state->wake.notify_all();
}

void OperationQueue::pauseFor(std::chrono::milliseconds duration)
{
    {
        const std::scoped_lock lock(m_state->mutex);
        m_state->pausedUntil = std::chrono::steady_clock::now() + duration;
    }
    m_state->wake.notify_all();
}

bool OperationQueue::finishEveryQueue(std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    std::vector<std::shared_ptr<State>> states;
    {
        LiveQueues &live = LiveQueues::instance();
        const std::scoped_lock lock(live.mutex);
        for (const std::weak_ptr<State> &each : live.states)
            if (std::shared_ptr<State> state = each.lock())
                states.push_back(std::move(state));
    }
    for (const std::shared_ptr<State> &state : states) {
        std::deque<State::Task> dropped;
        {
            const std::scoped_lock lock(state->mutex);
            state->holding = true;
            dropped.swap(state->tasks);
        }
        // Destroyed unlocked: what a task holds may add to its queue as it goes.
        dropped.clear();
        state->idle.notify_all();
    }
    bool ended = true;
    for (const std::shared_ptr<State> &state : states) {
        std::unique_lock lock(state->mutex);
        ended = state->idle.wait_until(lock, until, [&state] { return state->running == 0; }) && ended;
    }
    return ended;
}

void OperationQueue::waitUntilIdle()
{
    std::unique_lock lock(m_state->mutex);
    m_state->idle.wait(lock, [this] {
        return m_state->stopping || (m_state->tasks.empty() && m_state->running == 0);
    });
}
