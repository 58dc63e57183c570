#pragma once

#include "Platform/Files/FileEvents.h"

#include <QObject>
#include <QStringList>

#include <functional>

class Volumes;

// Keeps the navigator's folder tree current: one kernel watch per expanded, shown folder,
// reporting the folder whose entries changed (a subfolder created, deleted or renamed in
// it, or the folder itself deleted or moved). The tree re-lists that folder and reloads its
// row when the subfolders really changed; writes to files inside are not reported.
//
// A watch never keeps a drive from unmounting (the kernel drops it with the mount), and
// the watches on a drive are dropped as soon as the drive is reported gone.
//
// Main thread only; the handler is called on the main thread.
class FolderWatch : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const QStringList &folders)>;

    // `volumes`, when given, reports drives going away.
    explicit FolderWatch(Volumes *volumes = nullptr, QObject *parent = nullptr);
    ~FolderWatch() override;

    // Makes the watched set equal `folders` (paths as given, not standardised). Folders
    // still wanted keep their watch; every watch reports to `onChange` from now on, once
    // per changed folder, with a list holding just that folder's path. A folder that can't
    // be watched (missing, unreadable, past the watch limit) is left out without a word.
    void watch(const QStringList &folders, Handler onChange);
    // Stops watching everything.
    void stop();

    QStringList folders() const { return m_events.folders(); }

private:
    void report(const QStringList &paths);
    void notify(const QString &folder);
    void dropDrive(const QString &mountPoint);

    FileEvents m_events;
    Handler m_onChange;
};
