/*
 * Stacks the shown bars from the top, puts the status bar at the bottom and gives the space
 * between to the body and side pane. The setters, a resize and the showing or hiding of a placed
 * view all end in relayout(), which works everything out afresh. Views are held by QPointer, so
 * one deleted elsewhere simply drops out of the next layout. Drags are judged as they enter and
 * move, and a drop is sorted into files and folders for the owner's two callbacks.
 */
#include "Korvelo/SheetChrome/SheetContainer.h"

#include "Korvelo/SheetChrome/ChildViews.h"
#include "Korvelo/SheetChrome/DroppedItems.h"
#include "Korvelo/SheetChrome/SheetStatusBar.h"

#include <QDragEnterEvent>
#include <QDropEvent>

namespace {

constexpr int tabBarHeight = 26;
constexpr int barHeight = 34;

bool shown(const QWidget *view)
{
    // isVisible() would be false for every bar until the window itself is shown; isHidden() tells
    // only whether the view was hidden itself.
    return view && !view->isHidden();
}

} // namespace

SheetContainer::SheetContainer(QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Contact sheet"));
    setAcceptDrops(true);
}

void SheetContainer::place(QPointer<QWidget> &slot, QWidget *view)
{
    // The view held before is neither hidden nor deleted here; relayout() just stops positioning
    // it. Null empties the slot and closes the gap.
    slot = view;
    if (view) {
        ChildViews::adopt(this, view);
        ChildViews::onShowHide(view, [this] { relayout(); });
    }
    relayout();
}

void SheetContainer::setTabs(QWidget *tabs)
{
    place(m_tabs, tabs);
}

void SheetContainer::setToolbar(QWidget *toolbar)
{
    place(m_toolbar, toolbar);
}

void SheetContainer::setTimeStrip(QWidget *timeStrip)
{
    place(m_timeStrip, timeStrip);
}

void SheetContainer::setReviewBar(QWidget *reviewBar)
{
    place(m_reviewBar, reviewBar);
}

void SheetContainer::setOfferBar(QWidget *offerBar)
{
    place(m_offerBar, offerBar);
}

void SheetContainer::setStatus(QWidget *status)
{
    place(m_status, status);
}

void SheetContainer::setSidePane(QWidget *pane, int width)
{
    // Set before place(), which lays out at once with this width.
    m_sidePaneWidth = width;
    place(m_sidePane, pane);
}

void SheetContainer::setBody(const QList<QWidget *> &body)
{
    // Body views are not watched for showing and hiding, as they all get the same rectangle
    // whether shown or not.
    m_body.clear();
    for (QWidget *view : body) {
        m_body.append(view);
        ChildViews::adopt(this, view);
    }
    relayout();
}

QList<QWidget *> SheetContainer::body() const
{
    QList<QWidget *> result;
    for (const QPointer<QWidget> &view : m_body) {
        if (view)
            result.append(view);
    }
    return result;
}

void SheetContainer::relayout()
{
    const int w = width();
    int top = 0;
    // The order here is the order on screen. With tabs and toolbar shown and the time strip
    // hidden, the review bar starts at 26 + 34 = 60.
    const std::pair<QWidget *, int> bars[] = {
        {m_tabs, tabBarHeight},      {m_toolbar, barHeight}, {m_timeStrip, barHeight},
        {m_reviewBar, barHeight},    {m_offerBar, barHeight},
    };
    for (const auto &[bar, height] : bars) {
        if (shown(bar)) {
            bar->setGeometry(0, top, w, height);
            top += height;
        }
    }
    int bottom = height();
    if (shown(m_status)) {
        bottom -= SheetStatusBar::standardHeight;
        m_status->setGeometry(0, bottom, w, SheetStatusBar::standardHeight);
    }
    // In a container 50 high, tabs and toolbar alone reach 60; the -10 left over becomes 0.
    const int bodyHeight = std::max(0, bottom - top);
    int bodyWidth = w;
    if (shown(m_sidePane)) {
        // A 300-point pane in a container 500 wide gets 250.
        const int paneWidth = std::min(m_sidePaneWidth, w / 2);
        bodyWidth = w - paneWidth;
        m_sidePane->setGeometry(bodyWidth, top, paneWidth, bodyHeight);
    }
    for (QWidget *view : body())
        view->setGeometry(0, top, bodyWidth, bodyHeight);
}

bool SheetContainer::acceptsDrag(const QMimeData *data, const QObject *source) const
{
    if (DroppedItems::folders(data).isEmpty())
        return false;
    // Drags that start in this window (the grid, the navigator) are its own moves, never
    // drops on the sheet.
    const auto *widget = qobject_cast<const QWidget *>(source);
    return !widget || widget->window() != window();
}

void SheetContainer::judge(QDragMoveEvent *event)
{
    if (!acceptsDrag(event->mimeData(), event->source()))
        return event->ignore();
    // Reports a copy whatever the source proposed, so a source offering a move has no cause to
    // remove its originals.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void SheetContainer::dragEnterEvent(QDragEnterEvent *event)
{
    judge(event);
}

void SheetContainer::dragMoveEvent(QDragMoveEvent *event)
{
    judge(event);
}

void SheetContainer::dropEvent(QDropEvent *event)
{
    QStringList files;
    QStringList folders;
    for (const QString &path : DroppedItems::paths(event->mimeData()))
        (DroppedItems::isFolder(path) ? folders : files).append(path);
    const bool any = !files.isEmpty() || !folders.isEmpty();
    // Files are offered first. If they are taken, only the dropped folders go on to the second
    // branch; if they are declined or onDropFiles is unset, one call covers both. Either way
    // onDropFolders runs at most once per drop.
    if (!files.isEmpty() && !(onDropFiles && onDropFiles(files))) {
        // Declined files open as the folders that hold them, beside the dropped folders.
        if (onDropFolders)
            onDropFolders(DroppedItems::folders(event->mimeData()));
    } else if (!folders.isEmpty() && onDropFolders) {
        onDropFolders(folders);
    }
    if (!any)
        return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void SheetContainer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}
