/*
 * Runs blocks one at a time, in the order added, on a single worker thread. Callers append to a
 * list under a mutex and wake the worker, which takes each block from the front. A synchronous
 * call is an ordinary queued block that signals its waiting caller when done.
 */
#include "Platform/Threads/SerialQueue.h"

#include "Platform/Errors/PlatformLog.h"

#include <QByteArray>

#include <pthread.h>

namespace {

void nameThisThread(const QString &name)
{
    // The kernel keeps 15 bytes of a thread's name; enough to tell queues apart in gdb
    // and top.
    pthread_setname_np(pthread_self(), name.toUtf8().left(15).constData());
}

} // namespace

SerialQueue::SerialQueue(const QString &name)
    : m_name(name)
    , m_worker([this] { run(); })
{
}

SerialQueue::~SerialQueue()
{
    {
        std::scoped_lock lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    // Blocks still waiting are run before the worker ends, so this can take as long as all of them
    // together.
    m_worker.join();
}

bool SerialQueue::isCurrent() const
{
    return std::this_thread::get_id() == m_worker.get_id();
}

void SerialQueue::async(std::function<void()> block)
{
    {
        std::scoped_lock lock(m_mutex);
        m_blocks.push_back(std::move(block));
    }
    m_wake.notify_one();
}

void SerialQueue::syncBlock(const std::function<void()> &block)
{
    // Waiting here for the worker would deadlock, so a nested call runs at once, ahead of the
    // blocks already queued.
    if (isCurrent()) {
        block();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    std::exception_ptr failure;
    async([&] {
        try {
            block();
        } catch (...) {
            failure = std::current_exception();
        }
        // Held through the notify, so the caller can't wake, return and destroy these locals while
        // notify_one() still uses them.
        std::scoped_lock lock(doneMutex);
        done = true;
        doneSignal.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
    if (failure)
        std::rethrow_exception(failure);
}

void SerialQueue::run()
{
    nameThisThread(m_name);
    for (;;) {
        // Declared outside the lock's scope, so the block runs and its captures are destroyed with
        // the mutex free, and both may call async().
        std::function<void()> block;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_blocks.empty(); });
            if (m_blocks.empty())
                return; // stopping, and nothing left to run
            block = std::move(m_blocks.front());
            m_blocks.pop_front();
        }
        // An exception leaving the thread's function would terminate the program.
        try {
            block();
        } catch (const std::exception &error) {
            qCCritical(lcPlatform) << "A block on the queue" << m_name << "failed:" << error.what();
        } catch (...) {
            qCCritical(lcPlatform) << "A block on the queue" << m_name << "failed with an unknown exception";
        }
    }
}
