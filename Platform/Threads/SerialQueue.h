#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

// A named background queue that runs its blocks one at a time, in the order they were
// queued, on one worker thread of its own. Policy: serial, FIFO, nothing is ever dropped:
// blocks still queued when the queue is destroyed run before the destructor returns.
//
// Thread safety: every member may be called from any thread. sync() and barrier() from a
// block of this same queue run the block at once, inline, instead of deadlocking; two
// queues that sync() into each other still deadlock, as with any pair of locks.
class SerialQueue
{
public:
    explicit SerialQueue(const QString &name);
    // Runs what is still queued, then ends the worker. Must not be called from a block of
    // this queue.
    ~SerialQueue();
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    const QString &name() const { return m_name; }
    // Whether the calling thread is this queue's worker.
    bool isCurrent() const;

    // Queues `block` and returns at once. An exception escaping the block is logged and
    // the queue goes on.
    void async(std::function<void()> block);

    // Runs `block` on the queue after every block queued before it, waits for it, and
    // returns its result or rethrows its exception. `sync([] {})` waits until everything
    // queued so far has run.
    template<typename Block>
    std::invoke_result_t<Block> sync(Block &&block);

    // Runs `block` once every block queued before it has ended, and before any queued
    // after it starts. On a serial queue that is what async() does already; the name keeps
    // code that hands over "after all the work" saying so.
    void barrier(std::function<void()> block) { async(std::move(block)); }

private:
    void syncBlock(const std::function<void()> &block);
    void run();

    const QString m_name;
    std::mutex m_mutex; // guards the members below
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_blocks;
    bool m_stopping = false;
    std::thread m_worker;
};

template<typename Block>
std::invoke_result_t<Block> SerialQueue::sync(Block &&block)
{
    using Result = std::invoke_result_t<Block>;
    if constexpr (std::is_void_v<Result>) {
        syncBlock(std::function<void()>(std::forward<Block>(block)));
    } else {
        std::optional<Result> result;
        syncBlock([&] { result.emplace(block()); });
        return std::move(*result);
    }
}
