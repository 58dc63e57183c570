// Stacks: the fingerprints of all photos, found in the folder's cache or computed on a
// queue of the sheet's own, then grouped and installed in one step. The queue pauses
// while the user moves through the photos; a sheet whose folder an ingest is preparing
// follows that preparation instead of computing the same prints twice.
#include "Korvelo/ContactSheet/Library/Library.h"

#include "Platform/MainThread.h"
#include "Platform/OperationQueue.h"

#include <QDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <mutex>

// The entries of one stacking run, filled from several threads.
class Library::EntryBox
{
public:
    explicit EntryBox(qsizetype count) : m_items(count) {}

    void set(std::optional<Fingerprints::Entry> entry, qsizetype position)
    {
        const std::scoped_lock guard(m_lock);
        m_items[position] = std::move(entry);
    }

    // Counts one computed print; gives the new count.
    int finishOne()
    {
        const std::scoped_lock guard(m_lock);
        return ++m_finished;
    }

    QList<std::optional<Fingerprints::Entry>> items()
    {
        const std::scoped_lock guard(m_lock);
        return m_items;
    }

private:
    std::mutex m_lock; // guards the members below
    QList<std::optional<Fingerprints::Entry>> m_items;
    int m_finished = 0;
};

// One stacking run. Its tasks hold it, so a released sheet never waits for them: it only
// cancels, and the queue drains its remaining tasks as no-ops and goes away with the last.
struct Library::StackRun
{
    explicit StackRun(qsizetype count) : box(count) {}

    void cancel() { cancelled = true; }

    // Fingerprinting decodes whole pictures: a handful at a time, below the interface.
    OperationQueue queue{QStringLiteral("korvelo.stacking"), Library::stackThreads(), 10};
    EntryBox box;
    std::atomic<bool> cancelled = false;
    std::atomic<qsizetype> remaining = 0;
};

namespace {

constexpr auto browsingPause = std::chrono::milliseconds(600);
constexpr int ingestProgressInterval = 500; // milliseconds
constexpr int progressStep = 25;            // computed prints between progress reports

QStringList components(const QString &path)
{
    return QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

bool isWithin(const QString &path, const QStringList &folderComponents)
{
    const QStringList parts = components(path);
    return parts.size() >= folderComponents.size() && parts.first(folderComponents.size()) == folderComponents;
}

} // namespace

int Library::stackThreads(int processors)
{
    if (processors < 4)
        return 2;
    if (processors < 16)
        return processors / 2;
    return 8;
}

int Library::stackThreads()
{
    static const int threads = stackThreads(QThread::idealThreadCount());
    return threads;
}

QString Library::stackCacheFolder(const QStringList &folders, const QString &key)
{
    return stackCacheFolder(folders, key, LibraryServices::current());
}

QString Library::stackCacheFolder(const QStringList &folders, const QString &key, const LibraryServices &services)
{
    if (!folders.isEmpty()) {
        // All sheets of one project share the project's cache.
        if (const std::optional<QString> project = services.projectFolder(folders.first())) {
            const QStringList projectComponents = components(*project);
            if (std::all_of(folders.begin(), folders.end(), [&](const QString &folder) { return isWithin(folder, projectComponents); }))
                return *project;
        }
        if (folders.size() == 1)
            return folders.first();
    }
    return QStringLiteral("/Korvelo combined sheets/") + key;
}

void Library::setStacked(bool stacked)
{
    m_stacked = stacked;
    applyFilter();
}

void Library::startStacking()
{
    if (m_stackRun || m_stacksReady || m_waitingForIngest)
        return;
    const QString cacheFolder = stackCacheFolder(m_folders, m_key, m_services);
    if (const std::shared_ptr<Fingerprints::Preparation> preparation = m_services.runningPreparation(cacheFolder)) {
        followPreparation(preparation);
        return;
    }
    startStackRun(cacheFolder);
}

void Library::followPreparation(const std::shared_ptr<Fingerprints::Preparation> &preparation)
{
    m_waitingForIngest = true;
    m_ingestProgress = std::make_unique<QTimer>();
    m_ingestProgress->setInterval(ingestProgressInterval);
    // The timer belongs to the Library, so its ticks end with it.
    QObject::connect(m_ingestProgress.get(), &QTimer::timeout,
                     [this, followed = std::weak_ptr<Fingerprints::Preparation>(preparation)] {
                         const std::shared_ptr<Fingerprints::Preparation> running = followed.lock();
                         if (!running)
                             return;
                         m_stackProgress = running->done();
                         if (onStackProgress)
                             onStackProgress();
                     });
    m_ingestProgress->start();
    preparation->finish([library = weakSelf()] {
        const std::shared_ptr<Library> self = library.lock();
        if (!self)
            return;
        self->m_ingestProgress.reset();
        self->m_waitingForIngest = false;
        // The prints are in the cache now.
        self->startStacking();
    });
}

void Library::startStackRun(const QString &cacheFolder)
{
    QStringList photos;
    photos.reserve(m_photos.size());
    for (const Photo &photo : std::as_const(m_photos))
        photos.append(photo.url());
    auto run = std::make_shared<StackRun>(photos.size());
    m_stackRun = run;

    QThreadPool::globalInstance()->start(
        [run, photos, cacheFolder, services = m_services, library = weakSelf()] {
            const std::shared_ptr<Fingerprints::FolderCache> cache = services.fingerprintCache(cacheFolder);
            QList<qsizetype> missing;
            for (qsizetype position = 0; position < photos.size(); ++position) {
                if (run->cancelled)
                    return;
                if (std::optional<Fingerprints::Entry> entry = cache->entry(photos[position]))
                    run->box.set(std::move(entry), position);
                else
                    missing.append(position);
            }

            // After every print: save what was computed, group, and install on the main
            // thread unless the run was replaced or the sheet closed.
            auto finish = [run, cache, services, library, computed = !missing.isEmpty()] {
                if (computed)
                    cache->save();
                QList<std::optional<Fingerprints::Entry>> entries = run->box.items();
                QList<QList<int>> stacks = services.stacks(entries);
                MainThread::post([run, library, stacks = std::move(stacks), entries = std::move(entries)]() mutable {
                    const std::shared_ptr<Library> self = library.lock();
                    if (self && self->m_stackRun == run)
                        self->installStacks(std::move(stacks), std::move(entries));
                });
            };
            if (missing.isEmpty()) {
                finish();
                return;
            }
            run->remaining = missing.size();
            for (qsizetype position : std::as_const(missing)) {
                run->queue.add([run, cache, finish, library, position, photo = photos[position]] {
                    if (run->cancelled)
                        return;
                    std::optional<Fingerprints::Entry> entry = cache->compute(photo);
                    if (entry)
                        cache->set(*entry, photo);
                    run->box.set(std::move(entry), position);
                    const int computed = run->box.finishOne();
                    if (computed % progressStep == 0) {
                        MainThread::post([library, computed] {
                            const std::shared_ptr<Library> self = library.lock();
                            if (!self)
                                return;
                            self->m_stackProgress = computed;
                            if (self->onStackProgress)
                                self->onStackProgress();
                        });
                    }
                    if (--run->remaining == 0)
                        finish();
                });
            }
        },
        QThread::HighPriority);
}

void Library::installStacks(QList<QList<int>> stacks, QList<std::optional<Fingerprints::Entry>> entries)
{
    m_stacks = std::move(stacks);
    m_entries = std::move(entries);
    m_stacksReady = true;
    m_stackRun.reset();
    applyFilter();
    if (onStacksReady)
        onStacksReady();
}

void Library::cancelStacking()
{
    if (m_stackRun)
        m_stackRun->cancel();
}

void Library::browsing()
{
    // Each move pushes the resumption further; running prints finish meanwhile.
    if (m_stackRun)
        m_stackRun->queue.pauseFor(browsingPause);
}
