// Preloaded into every test process of the ThreadSanitizer build (scripts/sanitize.sh
// --thread), beside ProcessesWithoutPidfd.c. A task handed to QThreadPool runs on a pool
// thread after Qt's own lock hands it over, and Qt Core is not instrumented: what the caller
// wrote into the task before starting it reads as racing with the pool thread that runs it.
// The pool's calls that start a task are answered here: the sanitizer is told of the
// hand-over (a release where the task is started, an acquire where it begins), then Qt's own
// call runs it.
// - A function is wrapped in one that acquires before it runs.
// - A QRunnable is run by the pool thread's virtual call of its run(), which nothing outside
//   Qt Core sees (Qt Concurrent's engines, whose run() is Qt's own, are answered apart in
//   ConcurrentEngineHandOver.cpp; a program's own subclass is not). So the pool is handed a
//   stand-in that acquires, then runs and deletes the runnable as Qt's pool thread would.
//   tryTake() of the runnable takes its stand-in, and clear() deleting a stand-in still
//   waiting deletes the runnable as Qt would have. The stand-ins waiting are kept under a
//   spin lock of plain atomics, in memory mapped here rather than allocated, none of which
//   the sanitizer sees: it must not order the tasks of unrelated callers.
// Uninstrumented itself; in a process that has no sanitizer (a tool a test starts) nothing
// here is ever called.
#include "tests/sanitize/QtHandOver.h"

#include <QRunnable>
#include <QThreadPool>

#include <sys/mman.h>

#include <atomic>
#include <memory_resource>
#include <new>
#include <unordered_map>

namespace {

// Memory that the sanitizer's allocator does not hand out: a block given back on another
// thread than the one that took it reads as no race.
class MappedMemory : public std::pmr::memory_resource
{
    void *do_allocate(std::size_t bytes, std::size_t) override
    {
        void *block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            throw std::bad_alloc();
        return block;
    }
    void do_deallocate(void *block, std::size_t bytes, std::size_t) override { munmap(block, bytes); }
    bool do_is_equal(const memory_resource &other) const noexcept override { return this == &other; }
};

class AnnouncedRunnable;

// The stand-ins started and not yet begun, by the runnable each stands for.
class Waiting
{
public:
    void add(QRunnable *runnable, AnnouncedRunnable *standIn)
    {
        lock();
        m_standIns[runnable] = standIn;
        unlock();
    }

    // The stand-in of `runnable`, no longer listed; null if none waits.
    AnnouncedRunnable *take(QRunnable *runnable)
    {
        lock();
        AnnouncedRunnable *standIn = nullptr;
        if (const auto found = m_standIns.find(runnable); found != m_standIns.end()) {
            standIn = found->second;
            m_standIns.erase(found);
        }
        unlock();
        return standIn;
    }

    // Drops `standIn` if it is still listed for `runnable`.
    void drop(QRunnable *runnable, const AnnouncedRunnable *standIn)
    {
        lock();
        if (const auto found = m_standIns.find(runnable); found != m_standIns.end() && found->second == standIn)
            m_standIns.erase(found);
        unlock();
    }

private:
    void lock()
    {
        while (m_locked.test_and_set(std::memory_order_acquire)) {
        }
    }
    void unlock() { m_locked.clear(std::memory_order_release); }

    std::atomic_flag m_locked;
    MappedMemory m_mapped;
    std::pmr::unsynchronized_pool_resource m_memory{&m_mapped};
    std::pmr::unordered_map<QRunnable *, AnnouncedRunnable *> m_standIns{&m_memory};
};

Waiting &waiting()
{
    static Waiting *const listed = new Waiting; // Never destroyed: pool threads may outlive exit.
    return *listed;
}

// Stands for `runnable` in the pool: deleted by the pool once run (or by clear()), it
// deletes the runnable as the pool would have, unless tryTake() gave the runnable back.
class AnnouncedRunnable : public QRunnable
{
public:
    explicit AnnouncedRunnable(QRunnable *runnable)
        : m_runnable(runnable)
    {
        setAutoDelete(true);
        waiting().add(runnable, this);
        QtHandOver::release(runnable);
    }

    ~AnnouncedRunnable() override
    {
        waiting().drop(m_runnable, this);
        if (m_runnable && m_runnable->autoDelete())
            delete m_runnable;
    }

    void run() override
    {
        waiting().drop(m_runnable, this);
        QtHandOver::acquire(m_runnable);
        // As Qt's pool thread: a runnable that does not delete itself may be gone after run().
        const bool deleteAfter = m_runnable->autoDelete();
        QRunnable *runnable = std::exchange(m_runnable, nullptr);
        runnable->run();
        if (deleteAfter)
            delete runnable;
    }

    // The runnable is given back to the caller of tryTake(), or of a tryStart() that failed.
    void giveBack()
    {
        QtHandOver::acquire(m_runnable);
        m_runnable = nullptr;
    }

private:
    QRunnable *m_runnable;
};

} // namespace

void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    using Start = void (*)(QThreadPool *, std::function<void()>, int);
    static const Start own = QtHandOver::own<Start>("_ZN11QThreadPool5startESt8functionIFvvEEi");
    own(this, QtHandOver::handedOver(std::move(functionToRun)), priority);
}

bool QThreadPool::tryStart(std::function<void()> functionToRun)
{
    using TryStart = bool (*)(QThreadPool *, std::function<void()>);
    static const TryStart own = QtHandOver::own<TryStart>("_ZN11QThreadPool8tryStartESt8functionIFvvEE");
    return own(this, QtHandOver::handedOver(std::move(functionToRun)));
}

void QThreadPool::start(QRunnable *runnable, int priority)
{
    using Start = void (*)(QThreadPool *, QRunnable *, int);
    static const Start own = QtHandOver::own<Start>("_ZN11QThreadPool5startEP9QRunnablei");
    own(this, runnable ? new AnnouncedRunnable(runnable) : nullptr, priority);
}

bool QThreadPool::tryStart(QRunnable *runnable)
{
    using TryStart = bool (*)(QThreadPool *, QRunnable *);
    static const TryStart own = QtHandOver::own<TryStart>("_ZN11QThreadPool8tryStartEP9QRunnable");
    if (!runnable)
        return own(this, runnable);
    auto *standIn = new AnnouncedRunnable(runnable);
    if (own(this, standIn))
        return true;
    standIn->giveBack();
    delete standIn;
    return false;
}

bool QThreadPool::tryTake(QRunnable *runnable)
{
    using TryTake = bool (*)(QThreadPool *, QRunnable *);
    static const TryTake own = QtHandOver::own<TryTake>("_ZN11QThreadPool7tryTakeEP9QRunnable");
    AnnouncedRunnable *standIn = waiting().take(runnable);
    if (!standIn)
        return own(this, runnable);
    if (!own(this, standIn))
        return false;
    standIn->giveBack();
    delete standIn;
    return true;
}
