// The main menu's and the photo menu's items that cannot run, and why. Most name a
// command whose window or engine is not in this version; a few name one the table answers
// through a window built apart, and come to life once that window is set. The rest have
// nothing to act on in the window as it is (one tab, nothing to undo, a folder outside
// any event project), and come to life as soon as they have.
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Common/Controls/CommandAction.h"
#include "Korvelo/Common/Controls/Unavailable.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/FindCommands/FindCommands.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/ProjectsAndPeople.h"
#include "Korvelo/MainWindow/SheetOutput.h"
#include "Korvelo/Shell/FocusedText.h"
#include "Korvelo/Shell/Updates/UpdateChecker.h"
#include "Korvelo/Shell/Updates/Updater.h"
#include "KorveloCore/Metadata/Templates/CodeReplacements.h"
#include "KorveloCore/Projects/Project.h"

#include <QHash>
#include <QMenuBar>
#include <QUndoStack>

#include <algorithm>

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

using IdleCheck = std::function<std::optional<QString>(AppDelegate &)>;

// Undo and Redo also take back typing in a text field that has the focus.
IdleCheck changesToStep(bool redo)
{
    return [redo](AppDelegate &) -> std::optional<QString> {
        const QUndoStack &changes = MainController::undo();
        if (FocusedText::has(redo ? FocusedText::Edit::redo : FocusedText::Edit::undo)
            || (redo ? changes.canRedo() : changes.canUndo()))
            return std::nullopt;
        return redo ? QStringLiteral("Nothing to redo.") : QStringLiteral("Nothing to undo.");
    };
}

// Cut acts only on text.
std::optional<QString> textToCut(AppDelegate &)
{
    if (FocusedText::has(FocusedText::Edit::cut))
        return std::nullopt;
    return QStringLiteral("Cut takes selected text: select some in a text field first.");
}

std::optional<QString> codeReplacementsOn(AppDelegate &)
{
    const QList<CodeReplacements::FileEntry> files = CodeReplacements::shared().files();
    if (std::any_of(files.cbegin(), files.cend(), [](const auto &file) { return file.enabled; }))
        return std::nullopt;
    return QStringLiteral("No code replacements file is on: add one with Set Code Replacements…");
}

std::optional<QString> tabsToCycle(AppDelegate &delegate)
{
    if (delegate.main().sheetTabs().tabs().size() > 1)
        return std::nullopt;
    return QStringLiteral("Only one tab is open.");
}

std::optional<QString> personShown(AppDelegate &delegate)
{
    if (const std::shared_ptr<Library> &library = delegate.main().library(); library && library->person())
        return std::nullopt;
    return QStringLiteral("Not This Person takes photos off a person's sheet: open a person from Find People first.");
}

// Live-Requests are batches of an event project, into its catalogue.
std::optional<QString> inAnEventProject(AppDelegate &delegate)
{
    if (const std::shared_ptr<Library> &library = delegate.main().library();
        library && !library->folders().isEmpty() && Project::containing(library->folders().first()))
        return std::nullopt;
    return QStringLiteral("Live-Requests are for event projects: open the photos from an event project.");
}

// A build the package manager updates checks for no updates itself.
std::optional<QString> updatesChecked(AppDelegate &)
{
    return Updater::whyNoChecks(UpdateChecker::shippedFeed());
}

// Commands with nothing to act on in the window as it is.
const QHash<QString, IdleCheck> &idleCommands()
{
    static const QHash<QString, IdleCheck> table{
        {"undoChange", changesToStep(false)},
        {"redoChange", changesToStep(true)},
        {"cut", textToCut},
        {"reloadCodes", codeReplacementsOn},
        {"nextTab", tabsToCycle},
        {"previousTab", tabsToCycle},
        {"notThisPerson", personShown},
        {"sendToLiveRequests", inAnEventProject},
        {"checkForUpdates", updatesChecked},
    };
    return table;
}

} // namespace

std::optional<QString> AppDelegate::whyUnavailable(const QString &command)
{
    const auto pending = pendingCommands().constFind(command);
    if (pending != pendingCommands().cend() && !(pending->ready && pending->ready(*this)))
        return pending->why;
    const auto idle = idleCommands().constFind(command);
    if (idle != idleCommands().cend())
        return (*idle)(*this);
    return std::nullopt;
}

void AppDelegate::markUnavailable()
{
    if (!m_menuBar)
        return;
    // Only the items of the two tables: the others keep the state their own checks give
    // them.
    for (CommandAction *item : m_menuBar->findChildren<CommandAction *>())
        if (pendingCommands().contains(item->command()) || idleCommands().contains(item->command()))
            Unavailable::mark(*item, whyUnavailable(item->command()));
}
