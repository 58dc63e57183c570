// The prints are grouped and installed in one step. The queue pauses while the user moves
// through the photos; a sheet whose folder an ingest is preparing follows that preparation
// instead of computing the same prints twice.
#include "Korvelo/ContactSheet/Library/LibraryStacks.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Platform/Threads/MainThread.h"
#include "Platform/Threads/OperationQueue.h"

#include <QDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <mutex>

// The entries of one stacking run, filled from several threads.
class LibraryStacks::EntryBox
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
struct LibraryStacks::Run
{
    explicit Run(qsizetype count) : box(count) {}

    void cancel() { cancelled = true; }

    // Fingerprinting decodes whole pictures: a handful at a time, below the interface.
    OperationQueue queue{QStringLiteral("korvelo.stacking"), LibraryStacks::threads(), 10};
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

LibraryStacks::LibraryStacks(const Library &sheet, const LibraryServices &services)
    : m_sheet(sheet)
    , m_services(services)
{
}

LibraryStacks::~LibraryStacks()
{
    cancel();
}

int LibraryStacks::threads(int processors)
{
    if (processors < 4)
        return 2;
    if (processors < 16)
        return processors / 2;
    return 8;
}

int LibraryStacks::threads()
{
    static const int count = threads(QThread::idealThreadCount());
    return count;
}

QString LibraryStacks::cacheFolder(const QStringList &folders, const QString &key)
{
    return cacheFolder(folders, key, LibraryServices::current());
}

QString LibraryStacks::cacheFolder(const QStringList &folders, const QString &key, const LibraryServices &services)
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

void LibraryStacks::start()
{
    if (m_run || m_ready || m_waitingForIngest)
        return;
    const QString folder = cacheFolder(m_sheet.folders(), m_sheet.key(), m_services);
    if (const std::shared_ptr<Fingerprints::Preparation> preparation = m_services.runningPreparation(folder)) {
        follow(preparation);
        return;
    }
    startRun(folder);
}

void LibraryStacks::follow(const std::shared_ptr<Fingerprints::Preparation> &preparation)
{
    m_waitingForIngest = true;
    m_ingestProgress = std::make_unique<QTimer>();
    m_ingestProgress->setInterval(ingestProgressInterval);
    // The timer belongs to the stacks, so its ticks end with them.
    QObject::connect(m_ingestProgress.get(), &QTimer::timeout,
                     [this, followed = std::weak_ptr<Fingerprints::Preparation>(preparation)] {
                         if (const std::shared_ptr<Fingerprints::Preparation> running = followed.lock())
                             setProgress(running->done());
                     });
    m_ingestProgress->start();
    preparation->finish([stacks = m_sheet.weakPart(*this)] {
        const std::shared_ptr<LibraryStacks> self = stacks.lock();
        if (!self)
            return;
        self->m_ingestProgress.reset();
        self->m_waitingForIngest = false;
        // The prints are in the cache now.
        self->start();
    });
}

void LibraryStacks::startRun(const QString &cacheFolder)
{
    QStringList photos;
    photos.reserve(m_sheet.photos().size());
    for (const Photo &photo : m_sheet.photos())
        photos.append(photo.url());
    auto run = std::make_shared<Run>(photos.size());
    m_run = run;

    QThreadPool::globalInstance()->start(
        [run, photos, cacheFolder, services = m_services, stacks = m_sheet.weakPart(*this)] {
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
            auto finish = [run, cache, services, stacks, computed = !missing.isEmpty()] {
                if (computed)
                    cache->save();
                QList<std::optional<Fingerprints::Entry>> entries = run->box.items();
                QList<QList<int>> groups = services.stacks(entries);
                MainThread::post([run, stacks, groups = std::move(groups), entries = std::move(entries)]() mutable {
                    const std::shared_ptr<LibraryStacks> self = stacks.lock();
                    if (self && self->m_run == run)
                        self->install(std::move(groups), std::move(entries));
                });
            };
            if (missing.isEmpty()) {
                finish();
                return;
            }
            run->remaining = missing.size();
            for (qsizetype position : std::as_const(missing)) {
                run->queue.add([run, cache, finish, stacks, position, photo = photos[position]] {
                    if (run->cancelled)
                        return;
                    std::optional<Fingerprints::Entry> entry = cache->compute(photo);
                    if (entry)
                        cache->set(*entry, photo);
                    run->box.set(std::move(entry), position);
                    const int computed = run->box.finishOne();
                    if (computed % progressStep == 0) {
                        MainThread::post([stacks, computed] {
                            if (const std::shared_ptr<LibraryStacks> self = stacks.lock())
                                self->setProgress(computed);
                        });
                    }
                    if (--run->remaining == 0)
                        finish();
                });
            }
        },
        QThread::HighPriority);
}

void LibraryStacks::install(QList<QList<int>> stacks, QList<std::optional<Fingerprints::Entry>> entries)
{
    m_stacks = std::move(stacks);
    m_entries = std::move(entries);
    m_ready = true;
    m_run.reset();
    if (onReady)
        onReady();
}

void LibraryStacks::setProgress(int progress)
{
    m_progress = progress;
    if (onProgress)
        onProgress();
}

void LibraryStacks::cancel()
{
    if (m_run)
        m_run->cancel();
}

void LibraryStacks::browsing()
{
    // Each move pushes the resumption further; running prints finish meanwhile.
    if (m_run)
        m_run->queue.pauseFor(browsingPause);
}
