/*
 * The main thread's timer stamps the time into m_beat, and the watcher thread copies the stamps
 * and lets its StallTracker decide when to sample and when to log a finished stall. Separate locks
 * guard the beat data, the stop flag and the log, so a slow write to the log doesn't hold up a
 * heartbeat. The destructor relies on the order timer, flag, wait. setShared() publishes the
 * running watch for notes from other threads.
 */
#include "Korvelo/Shell/SelfTests/HangWatch.h"

#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/FileDescriptor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <fcntl.h>

namespace {

std::unique_ptr<HangWatch> sharedWatch;
// Other threads read this pointer in shared(); the owning unique_ptr couldn't be read while the
// main thread replaces it.
std::atomic<HangWatch *> sharedPointer{nullptr};

QString clockTime(const QDateTime &time)
{
    return time.toString(QStringLiteral("HH:mm:ss.zzz"));
}

} // namespace

HangWatch::HangWatch(QString log)
    : m_log(std::move(log))
    , m_beat(StallTracker::Clock::now())
{
    // The header's time is UTC, while the lines below it carry the local clock time.
    const QString header = QStringLiteral("Korvelo hang log, started ")
                           + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000\n");
    try {
        AtomicFile::write(m_log, header.toUtf8());
    } catch (const AtomicFile::Failure &) {
        // A diagnostic must never stop the program: without a log its lines are dropped.
    }
}

HangWatch::~HangWatch()
{
    // No heartbeat may fire into an object being taken down. Without a start() there is no
    // watcher, and nothing else to end.
    m_timer.reset();
    if (!m_watcher)
        return;
    {
        std::scoped_lock lock(m_stopLock);
        // Set under the lock so that the change can't fall between the watcher's test of the flag
        // and its going to sleep, where the wake-up would be missed.
        m_stopping = true;
    }
    m_stopped.notify_all();
    // The thread works on this object's members, so they have to outlive it.
    m_watcher->wait();
}

void HangWatch::start()
{
    m_timer = std::make_unique<QTimer>();
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(heartbeat);
    // Qt's timers also fire in the nested loops of menus, resizes and modal dialogs, so
    // those never read as stalls.
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
        const auto now = StallTracker::Clock::now();
        {
            std::scoped_lock lock(m_beatLock);
            // Compared before m_beat is overwritten. With beats at 0 and 400 ms the gap is above
            // the mark and m_resumed becomes 400; the next beat moves m_beat on, but m_resumed
            // still tells the watcher when the main thread came back.
            if (now - m_beat > StallTracker::opensAbove)
                m_resumed = now;
            m_longestGap = std::max(m_longestGap, now - m_beat);
            m_beat = now;
        }
        // Called after the lock is released, so an observer may call longestGap() or
        // restartGapMeter() without locking the same mutex twice.
        if (m_beatObserver)
            m_beatObserver(now);
    });
    m_timer->start();
    m_watcher.reset(QThread::create([this] { watch(); }));
    m_watcher->setObjectName(QStringLiteral("Hang watch"));
    // The watcher must not be starved while the main thread is busy.
    m_watcher->start(QThread::TimeCriticalPriority);
}

void HangWatch::restartGapMeter()
{
    std::scoped_lock lock(m_beatLock);
    // The beat is moved up as well; otherwise the next heartbeat would count time from before the
    // restart.
    m_beat = StallTracker::Clock::now();
    m_longestGap = {};
}

std::chrono::milliseconds HangWatch::longestGap()
{
    std::scoped_lock lock(m_beatLock);
    // A gap enters only with the beat that ends it, so one still under way isn't included.
    return std::chrono::duration_cast<std::chrono::milliseconds>(m_longestGap);
}

void HangWatch::watch()
{
    StallTracker tracker;
    std::unique_lock lock(m_stopLock);
    // Gives false when 20 ms pass without a stop, which runs a pass, and true as soon as the flag
    // is set, which ends the thread.
    while (!m_stopped.wait_for(lock, heartbeat, [this] { return m_stopping; })) {
        // Released for the pass so that the destructor can set the flag while this thread samples
        // or writes.
        lock.unlock();
        passOnce(tracker);
        lock.lock();
    }
}

void HangWatch::passOnce(StallTracker &tracker)
{
    StallTracker::Clock::time_point beat;
    std::optional<StallTracker::Clock::time_point> resumed;
    {
        std::scoped_lock lock(m_beatLock);
        beat = m_beat;
        resumed = m_resumed;
    }
    // Read after the beat was copied, so the beat isn't later than `now`.
    const auto now = StallTracker::Clock::now();
    const StallTracker::Step step = tracker.pass(beat, now, resumed);
    if (step.sample)
        sample();
    if (step.closedFrom) {
        // The tracker's times come from its own clock, not the calendar, so the start is found by
        // counting back: closed from 400 ms ago at 10:00:05.000 gives 10:00:04.600.
        const auto sinceStart = std::chrono::duration_cast<std::chrono::milliseconds>(now - *step.closedFrom);
        const QDateTime began = QDateTime::currentDateTime().addMSecs(-sinceStart.count());
        write(clockTime(began) + QStringLiteral("  stalled %1 ms\n").arg(step.length.count()));
    }
}

void HangWatch::sample()
{
    const QString file = sampleFile(QTime::currentTime());
    // Not waited for; a sampler that can't start still gets its line.
    m_sampler.sampleSelf(file);
    write(QStringLiteral("  (sampling the stall into %1)\n").arg(QFileInfo(file).fileName()));
}

QString HangWatch::sampleFile(const QTime &localTime) const
{
    const QFileInfo log(m_log);
    // Only the last suffix is dropped: "/tmp/a.b.log" at 14:05:09 gives
    // "/tmp/a.b-sample-140509.txt".
    return log.path() + u'/' + log.completeBaseName() + QStringLiteral("-sample-") + localTime.toString(QStringLiteral("HHmmss"))
           + QStringLiteral(".txt");
}

void HangWatch::note(const QString &text)
{
    write(clockTime(QDateTime::currentDateTime()) + QStringLiteral("  -- ") + text + u'\n');
}

void HangWatch::write(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::scoped_lock lock(m_writeLock);
    // No O_CREAT: a log that is gone stays gone.
    FileDescriptor file(::open(QFile::encodeName(m_log).constData(), O_WRONLY | O_APPEND | O_CLOEXEC));
    if (file.isOpen())
        file.writeAll(bytes.constData(), bytes.size());
}

HangWatch *HangWatch::shared()
{
    return sharedPointer.load();
}

void HangWatch::setShared(std::unique_ptr<HangWatch> watch)
{
    static bool endsWithApplication = false;
    if (watch && !endsWithApplication) {
        // Its timer and thread end while the application's event loop machinery exists.
        qAddPostRoutine([] { setShared(nullptr); });
        endsWithApplication = true;
    }
    // The pointer changes before the old watch is destroyed by the move, so a call to shared()
    // during its shutdown no longer finds it.
    sharedPointer.store(watch.get());
    sharedWatch = std::move(watch);
}

void HangWatch::noteIfWatching(const QString &text)
{
    if (HangWatch *watch = shared())
        watch->note(text);
}
