/*
 * Passes each request of the Selects commands to the neighbour that carries it out, mostly as a
 * single call with the result handed straight back. The host adds steps of its own in two places:
 * goToCell(), which moves selection, scroll position and group together, and showReviewBar(),
 * which keeps the main window and the preview window alike. Apart from the review's saved filter
 * and check, it keeps no state, so answers reflect the neighbours at the time of the call.
 */
#include "Korvelo/MainWindow/WindowSelectsHost.h"

#include "Korvelo/Common/Controls/TaskRow.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/MainWindow/Seams/Window/BackupStatusLine.h"
#include "Korvelo/MainWindow/Seams/Sheet/CellSelection.h"
#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Loupe/KeyTargets.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeStepping.h"
#include "Korvelo/MainWindow/Seams/Loupe/PaceJumps.h"
#include "Korvelo/MainWindow/Seams/Window/ParentWindow.h"
#include "Korvelo/MainWindow/Seams/Window/SentLiveRequests.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetFiltering.h"
#include "Korvelo/MainWindow/Seams/Sheet/StatusLine.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "Korvelo/PreviewWindow/PreviewToolbar.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SheetChrome/ReviewBar.h"
#include "Korvelo/SheetChrome/SheetContainer.h"

#include <QPushButton>

// The struct is copied, but its members are references, so the neighbours themselves must outlive
// this host.
WindowSelectsHost::WindowSelectsHost(const Neighbours &neighbours)
    : m_neighbours(neighbours)
{
}

QMainWindow *WindowSelectsHost::window() const
{
    return m_neighbours.window.window();
}

const std::shared_ptr<Library> &WindowSelectsHost::library() const
{
    return m_neighbours.sheet.library();
}

GridView *WindowSelectsHost::grid() const
{
    return m_neighbours.sheet.grid();
}

QWidget *WindowSelectsHost::preview()
{
    return m_neighbours.sheet.preview();
}

bool WindowSelectsHost::keysOnPreview() const
{
    return m_neighbours.keys.previewKey();
}

// This list comes from the cell selection, while opPhotos() asks the command targets. They are
// separate questions, so one should not be swapped for the other.
QList<int> WindowSelectsHost::actionPhotos() const
{
    return m_neighbours.cells.actionPhotos();
}

QList<int> WindowSelectsHost::opPhotos() const
{
    return m_neighbours.targets.opPhotos();
}

// Gives the owner's own set by reference: what a caller inserts or removes changes it for everyone
// who reads it.
QSet<QString> &WindowSelectsHost::sentToLiveRequests()
{
    return m_neighbours.sent.sentToLiveRequests();
}

void WindowSelectsHost::changeFilter(const std::function<void(SheetFilter &)> &change)
{
    m_neighbours.filtering.changeFilter(change);
}

bool WindowSelectsHost::inLoupe() const
{
    return m_neighbours.sheet.place().mode() == SheetPlace::Mode::loupe;
}

void WindowSelectsHost::showGrid()
{
    m_neighbours.sheet.showGrid();
}

// The same position drives the selection, the scroll and the group, so all three must count cells
// alike. The grid has to exist, as it is used without a test.
void WindowSelectsHost::goToCell(int position)
{
    m_neighbours.cells.selectCells({position});
    m_neighbours.sheet.grid()->scrollToItem(position);
    m_neighbours.sheet.place().enterGroup(position);
}

void WindowSelectsHost::jumpInPreview(int position)
{
    m_neighbours.stepping.jumpInPreview(position);
}

std::optional<int> WindowSelectsHost::jumpedFrom() const
{
    return m_neighbours.jumps.jumpedFrom();
}

std::optional<int> WindowSelectsHost::returnFromJump()
{
    return m_neighbours.jumps.returnFromJump();
}

void WindowSelectsHost::updateStatus()
{
    m_neighbours.status.updateStatus();
}

int WindowSelectsHost::runAlert(const Alert &alert)
{
    return m_neighbours.messages.runAlert(alert);
}

void WindowSelectsHost::showBanner(const QString &message, bool good, bool info)
{
    m_neighbours.messages.showBanner(message, good, info);
}

// Tasks are shown in the navigator, which must exist by then; endTask() later names the task by
// its key.
void WindowSelectsHost::showTask(const TaskRow &row)
{
    m_neighbours.sheet.views().navigator->showTask(row);
}

void WindowSelectsHost::endTask(const QString &key)
{
    m_neighbours.sheet.views().navigator->endTask(key);
}

void WindowSelectsHost::refreshBackupStatus()
{
    m_neighbours.backup.refreshBackupStatus();
}

// Switches the review controls in both windows together. Each part is tested first, so the call
// also works where the bar, the preview window or the sheet container does not exist.
void WindowSelectsHost::showReviewBar(bool shown, const QString &text)
{
    if (ReviewBar *bar = m_neighbours.sheet.views().reviewBar) {
        // The text is set only on showing; when hiding, `text` is ignored and the bar keeps its
        // old words.
        if (shown)
            bar->setText(text);
        bar->setVisible(shown);
    }
    // Asks for the preview only if it was already made, so a review does not create that window
    // just to set a button.
    if (PreviewWindow *preview = m_neighbours.sheet.previewIfMade())
        preview->toolbar()->allReviewed()->setVisible(shown);
    // Comes last, so the sheet is laid out with the bar's new visibility.
    if (m_neighbours.sheet.views().sheet)
        m_neighbours.sheet.views().sheet->relayout();
}
