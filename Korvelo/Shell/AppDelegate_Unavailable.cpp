// The main menu's and the photo menu's items that cannot run yet, and why. Most name a
// command whose window or engine is not in this version; a few name one the table answers
// through a window built apart, and come to life once that window is set.
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Common/CommandAction.h"
#include "Korvelo/Common/Unavailable.h"
#include "Korvelo/MainWindow/FindCommands.h"
#include "Korvelo/MainWindow/ProjectsAndPeople.h"
#include "Korvelo/MainWindow/SheetOutput.h"

#include <QHash>
#include <QMenuBar>

#include <functional>

namespace {

struct Pending
{
    QString why;
    // Whether the window built apart that answers the command is there; unset, the command
    // waits for work not in this version at all.
    std::function<bool(AppDelegate &)> ready;
};

bool peopleReady(AppDelegate &delegate)
{
    return bool(delegate.main().projectsAndPeople().peopleWindows.available);
}

bool videoIngestReady(AppDelegate &delegate)
{
    return bool(delegate.apartWindows.videoIngest);
}

bool weddingReady(AppDelegate &delegate)
{
    return !delegate.main().projectsAndPeople().whyNoWeddingWindow();
}

bool wordsReady(AppDelegate &delegate)
{
    return bool(delegate.main().findCommands().readPhotoWords);
}

bool uploadReady(AppDelegate &delegate)
{
    return bool(delegate.main().sheetOutput().presentUpload);
}

const QHash<QString, Pending> &pendingCommands()
{
    static const QHash<QString, Pending> table{
        // File menu
        {"newWeddingProject", {Unavailable::weddingProjects, weddingReady}},
        {"openVideoIngest", {Unavailable::videoIngest, videoIngestReady}},
        {"uploadPhotos", {Unavailable::upload, uploadReady}},
        // Find and Image menus
        {"showPeople", {Unavailable::people, peopleReady}},
        {"notThisPerson", {Unavailable::people, peopleReady}},
        {"findWords", {Unavailable::wordsInPhotos, wordsReady}},
    };
    return table;
}

} // namespace

std::optional<QString> AppDelegate::whyUnavailable(const QString &command)
{
    const auto pending = pendingCommands().constFind(command);
    if (pending == pendingCommands().cend() || (pending->ready && pending->ready(*this)))
        return std::nullopt;
    return pending->why;
}

void AppDelegate::markUnavailable()
{
    if (!m_menuBar)
        return;
    // Only the pending items: the others keep the state their own checks give them (Cut).
    for (CommandAction *item : m_menuBar->findChildren<CommandAction *>())
        if (pendingCommands().contains(item->command()))
            Unavailable::mark(*item, whyUnavailable(item->command()));
}
