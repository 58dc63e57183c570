#pragma once

#include <QString>
#include <QStringList>

// The files opened or read in some folders while it lives, as the kernel reports them
// (inotify): for tests that check what a step leaves unread. Each folder is watched alone,
// not the folders beneath it.
class FileOpens
{
public:
    explicit FileOpens(const QStringList &folders);
    ~FileOpens();
    FileOpens(const FileOpens &) = delete;
    FileOpens &operator=(const FileOpens &) = delete;

    // False when the kernel refused a watch; the test can then tell nothing.
    bool isWatching() const { return m_watching; }

    // The names of the files opened or read since the last call, each once, sorted.
    QStringList takeOpened();

private:
    int m_inotify = -1;
    bool m_watching = false;
};
