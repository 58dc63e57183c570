/*
 * Builds the strip from a two-segment switch and a list view, and passes what the user does to the
 * owner through optional callbacks. Rows live in the model; the strip itself keeps the current row
 * and the tile height. A width change sets that height, from which visibleURLs() works out the
 * rows in view. Thumbnails go round in a loop: pictureFor() asks for a missing one, and
 * refreshPicture() redraws its tiles once the owner has it.
 */
#include "Korvelo/PreviewWindow/PreviewStrip.h"

#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/ContactSheet/Grid/SheetBackdrop.h"
#include "Korvelo/ContactSheet/Grid/SheetLook.h"
#include "Korvelo/PreviewWindow/StripDelegate.h"
#include "Korvelo/PreviewWindow/StripModel.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Platform/Desktop/Notifications.h"

#include <QListView>
#include <QScrollBar>

#include <cmath>

PreviewStrip::PreviewStrip(QWidget *parent)
    : QWidget(parent)
    , m_scope(new SegmentedControl(QStringLiteral("Strip scope"), this))
    , m_list(new QListView(this))
    , m_model(new StripModel(this))
    , m_delegate(new StripDelegate(this))
{
    setAccessibleName(QStringLiteral("Film strip"));
    m_scope->addSegment(QStringLiteral("All"), {}, QStringLiteral("All"));
    m_scope->addSegment(QStringLiteral("Selected"), {}, QStringLiteral("Selected"));
    m_scope->setSelectedSegment(0);
    connect(m_scope, &SegmentedControl::activated, this, [this](int index) {
        if (onSelectedOnly)
            onSelectedOnly(index == 1);
    });

    m_list->setAccessibleName(QStringLiteral("Photos"));
    m_list->setViewMode(QListView::ListMode);
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    // visibleURLs() reads the scroll bar in pixels; scrolling per item would make its value a row
    // number.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && onPick)
            onPick(index.row());
    });
    // Reports changes of the scroll value; after new rows or a resize that leave it alone, the
    // owner can ask visibleURLs() itself.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (onScrolled)
            onScrolled(visibleURLs());
    });

    setAutoFillBackground(true);
    applyLook();
    Finish::follow(this, [this] { applyLook(); });
    Notifications::center().observe(SheetLook::changed, this, [this](const Notification &) { applyLook(); },
                                    Notifications::Delivery::MainThread);
}

const QList<PreviewStripItem> &PreviewStrip::items() const
{
    return m_model->items();
}

void PreviewStrip::setItems(const QList<Item> &items)
{
    // m_current stays as it was, so it may point at another photo or past the end until
    // setCurrent() follows.
    m_model->setItems(items);
}

void PreviewStrip::reload(int row, const Item &item)
{
    m_model->replace(row, item);
}

void PreviewStrip::setCurrent(int row)
{
    const int old = m_current;
    m_current = row;
    refreshCurrent(old);
}

void PreviewStrip::refreshCurrent(int old)
{
    refreshRow(old);
    refreshRow(m_current);
    if (m_model->isRow(m_current))
        m_list->scrollTo(m_model->index(m_current), QAbstractItemView::EnsureVisible);
}

void PreviewStrip::refreshRow(int row)
{
    if (m_model->isRow(row))
        m_list->update(m_model->index(row));
}

// Works from the scroll value and the row pitch. With a pitch of 130, a scroll value of 300 and a
// viewport 400 high, top is 300 and bottom 699, so rows 2 to 5 count, partly visible ones
// included.
QStringList PreviewStrip::visibleURLs() const
{
    QStringList urls;
    const int pitch = m_rowHeight + StripDelegate::gap;
    const int top = m_list->verticalScrollBar()->value();
    const int bottom = top + m_list->viewport()->height() - 1;
    if (bottom < top)
        return urls;
    const QList<Item> &rows = items();
    for (int row = std::max(0, top / pitch); row < rows.size() && row * pitch <= bottom; ++row)
        urls.append(rows.at(row).url);
    return urls;
}

QImage PreviewStrip::pictureFor(const QString &url) const
{
    std::optional<QImage> picture = image ? image(url) : std::nullopt;
    if (picture)
        return *picture;
    // Each call that finds no picture asks again, so the owner can get the same URL repeatedly.
    if (request)
        request(url);
    return {};
}

void PreviewStrip::refreshPicture(const QString &url)
{
    const QList<Item> &rows = items();
    // No early exit: several rows may show the same URL.
    for (int row = 0; row < rows.size(); ++row)
        if (rows.at(row).url == url)
            refreshRow(row);
}

void PreviewStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void PreviewStrip::layOut()
{
    const int w = width();
    const int h = height();
    m_scope->setGeometry(8, 6, std::max(0, w - 16), 22);
    m_list->setGeometry(0, 34, w, std::max(0, h - 34));
    // A width of 180 gives 153.6, so 154; the initial 128 fits a width of 150. An unchanged height
    // needs no new list layout.
    const int rows = int(std::lround(w * 128.0 / 150.0));
    if (rows == m_rowHeight)
        return;
    m_rowHeight = rows;
    // With uniform item sizes the list measures one row for all, so the delegate is told first and
    // the list then laid out again. The old scroll value no longer fits the new heights, hence the
    // scroll to the current row.
    m_delegate->rowsResized();
    m_list->doItemsLayout();
    if (m_model->isRow(m_current))
        m_list->scrollTo(m_model->index(m_current), QAbstractItemView::EnsureVisible);
}

void PreviewStrip::applyLook()
{
    const QColor colour = SheetBackdrop::sheetColor();
    for (QWidget *widget : {static_cast<QWidget *>(this), m_list->viewport()}) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, colour);
        palette.setColor(QPalette::Base, colour);
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    }
    m_list->viewport()->update();
}
