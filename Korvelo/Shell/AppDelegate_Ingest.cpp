#include "Korvelo/Shell/AppDelegate.h"

#include <QDateTime>

namespace {

// Keys used more recently than this mean the photographer is culling: a finished ingest
// must not take the screen from them.
constexpr qint64 cullingPauseSeconds = 60;

} // namespace

void AppDelegate::openCopiedFolders(const QStringList &folders, bool recursive)
{
    const QDateTime lastKey = m_main.lastKeyActivity;
    const bool culling = m_main.library() && lastKey.isValid()
                         && lastKey.secsTo(QDateTime::currentDateTimeUtc()) < cullingPauseSeconds;
    m_main.open(folders, true, true, recursive, culling);
    if (!culling)
        bringForward();
}
