/*
 * Collects file names from one inotify queue: the constructor adds a watch per folder, the kernel
 * queues events while the test runs, and takeOpened drains them.
 */
#include "tests/support/FileOpens.h"

#include <QFile>
#include <QSet>

#include <sys/inotify.h>
#include <unistd.h>

FileOpens::FileOpens(const QStringList &folders)
    : m_inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    , m_watching(m_inotify >= 0)
{
    for (const QString &folder : folders) {
        if (m_watching && ::inotify_add_watch(m_inotify, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS) < 0)
            m_watching = false;
    }
}

FileOpens::~FileOpens()
{
    if (m_inotify >= 0)
        ::close(m_inotify);
}

QStringList FileOpens::takeOpened()
{
    QSet<QString> names;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        // The descriptor doesn't block, so an empty queue makes read return -1 and ends the loop.
        const ssize_t length = ::read(m_inotify, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // A listing of the watched folder itself carries no name.
            if (event->len > 0 && !(event->mask & IN_ISDIR))
                names.insert(QFile::decodeName(event->name));
            // Events vary in size: len counts the name with its padding, so it leads to the next
            // event.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    return sorted;
}
