#include "KorveloCore/Projects/ProjectWatch.h"

#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Photos/SelectsFolders.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "KorveloCore/Projects/ProjectsLog.h"
#include "KorveloCore/Support/FolderPaths.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Files/FileEvents.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

const QSet<QString> &mirroredExtensions()
{
    static const QSet<QString> extensions = {
        QStringLiteral("xmp"), QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("psd"), QStringLiteral("psb"),
    };
    return extensions;
}

std::optional<struct stat> linkStatus(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

bool notOlder(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec >= b.tv_nsec;
}

} // namespace

ProjectWatch &ProjectWatch::shared()
{
    // Never destroyed: its queue's work and the main thread's queued calls may still refer
    // to it while the process ends. Its work ends with the application, before the exit
    // handlers run.
    static ProjectWatch *const instance = [] {
        auto *watch = new ProjectWatch;
        qAddPostRoutine([] { shared().end(); });
        return watch;
    }();
    return *instance;
}

ProjectWatch::ProjectWatch()
    : ProjectWatch(Options())
{
}

ProjectWatch::ProjectWatch(Options options)
    : m_options(std::move(options))
{
    // Its watches are QObjects made by queued calls to it, so it must live where the event
    // loop that reads them runs.
    if (QCoreApplication *application = QCoreApplication::instance())
        moveToThread(application->thread());
}

ProjectWatch::~ProjectWatch()
{
    stopAll();
}

QString ProjectWatch::keyOf(const Project &project)
{
    return QDir::cleanPath(project.folder);
}

QSet<QString> ProjectWatch::leftOut()
{
    // Written back after each change: one damaged entry must not bring back the others.
    const QStringList folders = Defaults::standard().stringsIn(leftOutKey);
    return QSet<QString>(folders.begin(), folders.end());
}

void ProjectWatch::storeLeftOut(const QSet<QString> &folders)
{
    QStringList sorted(folders.begin(), folders.end());
    sorted.sort();
    Defaults::standard().setValue(leftOutKey, sorted);
}

void ProjectWatch::watchAll()
{
    enqueue([this] {
        for (const Project &project : ProjectStore::all()) {
            if (!project.delivered)
                watch(project);
        }
    });
}

void ProjectWatch::watch(const Project &project)
{
    if (m_ended || !project.backupPath)
        return;
    const QString key = keyOf(project);
    const QString backup = QDir::cleanPath(*project.backupPath);
    if (leftOut().contains(key) || !QFileInfo::exists(key))
        return;
    {
        // One check-and-insert: two calls at once never make two watches of one folder.
        std::scoped_lock lock(m_lock);
        if (!m_watched.contains(key))
            m_watched.insert(key, Watched{key, backup});
    }
    ++m_arming;
    QMetaObject::invokeMethod(this, [this, key, backup] {
        arm(key, backup);
        --m_arming;
    }, Qt::QueuedConnection);
}

// On the main thread: makes the entry's watch when it has none, or puts back what an
// unmount or a deleted folder took from it, and only then catches the project up.
void ProjectWatch::arm(const QString &key, const QString &backup)
{
    FileEvents *events = nullptr;
    {
        std::scoped_lock lock(m_lock);
        const auto found = m_watched.constFind(key);
        if (found == m_watched.cend())
            return; // left out or stopped since it was asked for
        events = found->events;
    }
    if (!events) {
        events = makeEvents(key);
        std::scoped_lock lock(m_lock);
        const auto found = m_watched.find(key);
        if (found == m_watched.end()) {
            delete events; // stopped from another thread meanwhile
            return;
        }
        found->events = events;
    }
    // Watches still in place are kept; a root the kernel dropped is watched again.
    events->watch({key}, true);
    if (events->folders().isEmpty()) {
        // Gone, unreadable or past the watch limit: the next watch() tries again.
        drop(key);
        return;
    }
    catchUp(key, backup);
}

FileEvents *ProjectWatch::makeEvents(const QString &key)
{
    auto *events = new FileEvents(FileEvents::Scope::Contents, this);
    events->setLatency(m_options.latency);
    connect(events, &FileEvents::changed, this,
            [this](const QStringList &paths) { enqueue([this, paths] { changed(paths); }); });
    // Events were lost, or folders went unwatched: only a walk finds what they held.
    connect(events, &FileEvents::overflowed, this, [this, key] { catchUpAgain(key); });
    connect(events, &FileEvents::unwatched, this, [this, key] { catchUpAgain(key); });
    return events;
}

void ProjectWatch::drop(const QString &key)
{
    std::optional<Watched> dropped;
    {
        std::scoped_lock lock(m_lock);
        if (m_watched.contains(key))
            dropped = m_watched.take(key);
    }
    if (dropped && dropped->events)
        dropped->events->deleteLater(); // its own thread deletes it, and not inside its signal
}

void ProjectWatch::setLeftOut(const Project &project, bool leftOut)
{
    const QString key = keyOf(project);
    QSet<QString> folders = ProjectWatch::leftOut();
    if (leftOut) {
        folders.insert(key);
        storeLeftOut(folders);
        drop(key);
    } else {
        folders.remove(key);
        storeLeftOut(folders);
        watch(project);
    }
}

void ProjectWatch::stopAll()
{
    QHash<QString, Watched> watched;
    {
        std::scoped_lock lock(m_lock);
        watched.swap(m_watched);
    }
    for (const Watched &entry : std::as_const(watched)) {
        if (entry.events)
            entry.events->deleteLater();
    }
}

void ProjectWatch::end()
{
    m_ended = true;
    stopAll();
    m_work.sync([] {});
}

QStringList ProjectWatch::watchedFolders() const
{
    std::scoped_lock lock(m_lock);
    QStringList folders = m_watched.keys();
    folders.sort();
    return folders;
}

void ProjectWatch::settle()
{
    do {
        m_work.sync([] {});
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    } while (m_arming.load() > 0);
    m_work.sync([] {});
}

// A burst of lost events, or a thousand new folders past the watch limit, asks for one walk.
void ProjectWatch::catchUpAgain(const QString &key)
{
    QString backup;
    {
        std::scoped_lock lock(m_lock);
        const auto found = m_watched.constFind(key);
        if (found == m_watched.cend() || m_catchUpsQueued.contains(key))
            return;
        m_catchUpsQueued.insert(key);
        backup = found->backup;
    }
    enqueue([this, key, backup] {
        {
            std::scoped_lock lock(m_lock);
            m_catchUpsQueued.remove(key);
        }
        runCatchUp(key, backup);
    });
}

void ProjectWatch::catchUp(const QString &folder, const QString &backup)
{
    enqueue([this, folder, backup] { runCatchUp(folder, backup); });
}

void ProjectWatch::enqueue(std::function<void()> block)
{
    m_work.async([this, block = std::move(block)] {
        if (!m_ended)
            block();
    });
}

void ProjectWatch::runCatchUp(const QString &folder, const QString &backup) const
{
    if (!BackupQueue::driveConnected(backup))
        return;
    QList<BackupJob> jobs;
    // Without QDir::Hidden the walk skips hidden files and never enters hidden folders;
    // links to folders are not followed.
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (!m_ended && it.hasNext()) {
        const QString path = it.next();
        if (!isMirrored(path))
            continue;
        if (std::optional<BackupJob> copy = job(path, folder, backup))
            jobs.append(*copy);
    }
    add(jobs);
}

void ProjectWatch::changed(const QStringList &paths) const
{
    QList<Watched> entries;
    {
        std::scoped_lock lock(m_lock);
        entries = m_watched.values();
    }
    QList<BackupJob> jobs;
    for (const QString &changedPath : QSet<QString>(paths.begin(), paths.end())) {
        const QString path = QDir::cleanPath(changedPath);
        if (!isMirrored(path))
            continue;
        for (const Watched &entry : std::as_const(entries)) {
            if (!path.startsWith(entry.folder + u'/'))
                continue;
            if (std::optional<BackupJob> copy = job(path, entry.folder, entry.backup))
                jobs.append(*copy);
            break;
        }
    }
    add(jobs);
    if (m_options.batchHandled)
        m_options.batchHandled(jobs);
}

void ProjectWatch::add(const QList<BackupJob> &jobs)
{
    if (jobs.isEmpty())
        return;
    try {
        BackupQueue::shared()->add(jobs);
    } catch (const BackupJournal::Failure &failure) {
        // The jobs are still copied in this run; the next catch-up queues them again.
        qCWarning(lcProjects) << "mirror jobs not journalled:" << failure.what();
    }
}

bool ProjectWatch::isMirrored(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = path.mid(slash + 1);
    if (name.isEmpty() || name.startsWith(u'.') || name == QLatin1String("Thumbs.db"))
        return false;
    const QString parent = slash > 0 ? path.left(slash) : QStringLiteral("/");
    if (SelectsFolders::isInSelects(path) || FolderPaths::components(parent).contains(QLatin1String("FINALS")))
        return true;
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 && mirroredExtensions().contains(name.mid(dot + 1).toLower());
}

std::optional<BackupJob> ProjectWatch::job(const QString &file, const QString &project, const QString &backup)
{
    const std::optional<struct stat> source = linkStatus(file);
    if (!source || !S_ISREG(source->st_mode))
        return std::nullopt;
    // A backup folder inside the project: each copy would be a changed file of the project,
    // mirrored again without end until the drive is full.
    if (FolderPaths::below(file, backup))
        return std::nullopt;
    const std::optional<QString> target = FolderPaths::rebased(file, project, backup);
    if (!target || !BackupQueue::driveConnected(backup))
        return std::nullopt;
    const std::optional<struct stat> copy = linkStatus(*target);
    if (copy && copy->st_size == source->st_size && notOlder(copy->st_mtim, source->st_mtim))
        return std::nullopt;
    return BackupJob(file, *target, std::nullopt, std::nullopt, source->st_size);
}
