#include "Korvelo/MainWindow/WindowSelectsHost.h"

#include "Korvelo/Common/TaskRow.h"
#include "Korvelo/MainWindow/BackgroundStatus.h"
#include "Korvelo/MainWindow/CullKeys.h"
#include "Korvelo/MainWindow/CullPace.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetStatus.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "Korvelo/PreviewWindow/PreviewToolbar.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SheetChrome/ReviewBar.h"
#include "Korvelo/SheetChrome/SheetContainer.h"

#include <QPushButton>

WindowSelectsHost::WindowSelectsHost(MainController &main)
    : m_main(main)
{
}

QMainWindow *WindowSelectsHost::window() const
{
    return m_main.window();
}

const std::shared_ptr<Library> &WindowSelectsHost::library() const
{
    return m_main.library();
}

GridView *WindowSelectsHost::grid() const
{
    return m_main.grid();
}

QWidget *WindowSelectsHost::preview()
{
    return m_main.preview();
}

bool WindowSelectsHost::keysOnPreview() const
{
    return m_main.cullKeys().previewKey();
}

QList<int> WindowSelectsHost::actionPhotos() const
{
    return m_main.sheetTargets().actionPhotos();
}

QList<int> WindowSelectsHost::opPhotos() const
{
    return m_main.sheetTargets().opPhotos();
}

QSet<QString> &WindowSelectsHost::sentToLiveRequests()
{
    return m_main.sheetDataSource().sentToLiveRequests();
}

void WindowSelectsHost::changeFilter(const std::function<void(SheetFilter &)> &change)
{
    m_main.sheetToolbarCommands().changeFilter(change);
}

bool WindowSelectsHost::inLoupe() const
{
    return m_main.place().mode() == MainController::Mode::loupe;
}

void WindowSelectsHost::showGrid()
{
    m_main.showGrid();
}

void WindowSelectsHost::goToCell(int position)
{
    m_main.sheetTargets().selectCells({position});
    m_main.grid()->scrollToItem(position);
    m_main.place().enterGroup(position);
}

void WindowSelectsHost::jumpInPreview(int position)
{
    m_main.previewWiring().jumpInPreview(position);
}

std::optional<int> WindowSelectsHost::jumpedFrom() const
{
    return m_main.cullPace().jumpedFrom();
}

std::optional<int> WindowSelectsHost::returnFromJump()
{
    return m_main.cullPace().returnFromJump();
}

void WindowSelectsHost::updateStatus()
{
    m_main.sheetStatus().updateStatus();
}

int WindowSelectsHost::runAlert(const Alert &alert)
{
    return m_main.windowMessages().runAlert(alert);
}

void WindowSelectsHost::showBanner(const QString &message, bool good, bool info)
{
    m_main.windowMessages().showBanner(message, good, info);
}

void WindowSelectsHost::setTasks(QList<TaskRow> rows)
{
    m_main.views().navigator->setTasks(std::move(rows));
}

void WindowSelectsHost::refreshBackupStatus()
{
    m_main.backgroundStatus().refreshBackupStatus();
}

void WindowSelectsHost::showReviewBar(bool shown, const QString &text)
{
    if (ReviewBar *bar = m_main.views().reviewBar) {
        if (shown)
            bar->setText(text);
        bar->setVisible(shown);
    }
    if (PreviewWindow *preview = m_main.previewIfMade())
        preview->toolbar()->allReviewed()->setVisible(shown);
    if (m_main.views().sheet)
        m_main.views().sheet->relayout();
}
