/*
 * Turns file events into one handler call per changed folder. Changed entries are first reduced to
 * their parent folders, while a vanished folder is passed on as itself. The watched set lives in
 * the event source alone, so a drive going away is handled by watching what remains, with the same
 * handler.
 */
#include "Korvelo/Navigator/FolderWatch.h"

#include "Platform/Drives/Volumes.h"

FolderWatch::FolderWatch(Volumes *volumes, QObject *parent)
    : QObject(parent)
    , m_events(FileEvents::Scope::Entries)
{
    connect(&m_events, &FileEvents::changed, this, &FolderWatch::report);
    connect(&m_events, &FileEvents::folderGone, this, [this](const QString &folder) { notify(folder); });
    if (volumes)
        connect(volumes, &Volumes::unmounted, this, &FolderWatch::dropDrive);
}

FolderWatch::~FolderWatch()
{
    stop();
}

void FolderWatch::watch(const QStringList &folders, Handler onChange)
{
    m_onChange = std::move(onChange);
    m_events.watch(folders, false);
}

void FolderWatch::stop()
{
    m_events.stop();
}

// A touched entry stands for the folder that holds it, reported once per batch.
void FolderWatch::report(const QStringList &paths)
{
    QStringList changed;
    for (const QString &path : paths) {
        // "/home/a/new" and "/home/a/old" both give "/home/a", which is then reported once.
        const QString folder = path.section(u'/', 0, -2);
        if (!changed.contains(folder))
            changed.append(folder);
    }
    for (const QString &folder : changed)
        notify(folder);
}

void FolderWatch::notify(const QString &folder)
{
    if (m_onChange)
        m_onChange({folder});
}

void FolderWatch::dropDrive(const QString &mountPoint)
{
    QStringList kept;
    for (const QString &folder : m_events.folders()) {
        // The closing slash limits the match to whole names: unmounting /media/card drops
        // /media/card/day but keeps /media/card2.
        if (folder != mountPoint && !folder.startsWith(mountPoint.endsWith(u'/') ? mountPoint : mountPoint + u'/'))
            kept.append(folder);
    }
    m_events.watch(kept, false);
}
