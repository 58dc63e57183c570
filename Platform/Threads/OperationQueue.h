#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

// A first-in first-out queue of tasks run by at most `width` worker threads of its own.
// Policy: nothing is dropped while the queue lives; tasks start in the order they were
// added; a pause stops new tasks from starting (running ones go on). Destroying the
// queue discards the tasks that have not started and waits for the running ones, except
// when a task itself destroys its queue: that worker then finishes on its own.
//
// Thread-safety: every member may be called from any thread, tasks included.
class OperationQueue
{
public:
    // `niceness` lowers the workers' CPU priority (0 keeps the process's; 10 suits bulk
    // background copying that must not slow the interface).
    OperationQueue(QString name, int width, int niceness = 0);
    ~OperationQueue();
    OperationQueue(const OperationQueue &) = delete;
    OperationQueue &operator=(const OperationQueue &) = delete;

    void add(std::function<void()> task);
    // A task that starts once every task added before it has ended and runs alone: no
    // task added after it starts before it ends.
    void addBarrier(std::function<void()> task);
    // Runs at most `width` tasks at once from now on; running tasks go on.
    void setWidth(int width);

    // Starts no new task for `duration` from now; a new call replaces the running pause.
    void pauseFor(std::chrono::milliseconds duration);

    // Blocks until no task is waiting or running. Must not be called from a task.
    void waitUntilIdle();

    // For the program's end: every queue of the process drops its waiting tasks and every
    // task added later (each destroyed without running, so whoever waits for one through
    // what it holds is let go), and the running ones get up to `limit` to end; whether
    // they all did. A task may be stuck in a drive that stopped answering. Not from a task.
    static bool finishEveryQueue(std::chrono::milliseconds limit);

private:
    void enqueue(std::function<void()> task, bool barrier);

    struct State;
    struct LiveQueues;
    std::shared_ptr<State> m_state;
};
