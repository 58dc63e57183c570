#include "Korvelo/ContactSheet/Grid/GridView.h"

#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/ContactSheet/Grid/GridAccessible.h"
#include "Korvelo/ContactSheet/Grid/GridDataSource.h"
#include "Korvelo/ContactSheet/Grid/GridScrollBar.h"
#include "Korvelo/ContactSheet/Grid/SheetLook.h"
#include "Korvelo/Common/Appearance/Symbols.h"

#include <QHelpEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

GridView::GridView(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_pictureRepaints(this, [this](const QSet<int> &items) { updateItems(items, CellPart::PictureArea); })
    , m_bandScroll(new QTimer(this))
{
    m_bandScroll->setInterval(30);
    connect(m_bandScroll, &QTimer::timeout, this, &GridView::scrollBand);
    setVerticalScrollBar(new GridScrollBar(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAcceptDrops(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&m_fitted, &FittedThumbs::ready, this, [this](int item) { m_pictureRepaints.add({item}); });
    m_layout.gap = SheetLook::gap();
    applyBackdrop();
    GridAccessible::install();
}

GridView::~GridView()
{
    endLoupe();
}

void GridView::setDataSource(GridDataSource *dataSource)
{
    m_dataSource = dataSource;
    reloadData();
}

void GridView::setLoupeCursor(bool on)
{
    m_loupeCursor = on;
    if (on)
        viewport()->setCursor(loupeCursorImage());
    else
        viewport()->unsetCursor();
}

void GridView::fitCells()
{
    m_layout.width = viewport()->width();
    const QSizeF size = GridLayout::fitCell(m_layout.width, m_layout.gap, m_targetWidth, m_labelLines, SheetLook::frame());
    if (size != m_layout.cell) {
        m_layout.cell = size;
        m_fitted.clear();
    }
    reportPictureBox();
    updateScrollBars();
    viewport()->update();
}

void GridView::applyLook()
{
    m_layout.gap = SheetLook::gap();
    applyBackdrop();
    m_fitted.clear();
    fitCells();
}

void GridView::applyBackdrop()
{
    if (Finish::on()) {
        if (!m_backdrop)
            m_backdrop.emplace();
    } else {
        m_backdrop.reset();
    }
    m_backdropImage = {};
    viewport()->update();
}

void GridView::reloadData()
{
    endLoupe();
    m_layout.count = m_dataSource ? std::max(0, m_dataSource->numberOfItems()) : 0;
    m_selection.clear();
    m_hoverItem.reset();
    m_itemPress.reset();
    m_buttonPress.reset();
    m_band.reset();
    m_fitted.clear();
    m_pictureRepaints.clear();
    m_dropPosition.reset();
    m_paintedPictures.clear();
    m_screenOfPicturesTold = false;
    updateScrollBars();
    syncHover();
    viewport()->update();
}

void GridView::reloadItems(const QList<int> &items)
{
    for (int item : items)
        m_fitted.forget(item);
    updateItems(QSet<int>(items.begin(), items.end()));
}

void GridView::reloadPictures(const QList<int> &items)
{
    for (int item : items)
        m_fitted.forget(item);
    m_pictureRepaints.add(items);
}

QList<int> GridView::selectedItems() const
{
    QList<int> items(m_selection.begin(), m_selection.end());
    std::sort(items.begin(), items.end());
    return items;
}

void GridView::setSelection(const QSet<int> &items)
{
    QSet<int> valid;
    for (int item : items) {
        if (item >= 0 && item < m_layout.count)
            valid.insert(item);
    }
    const QSet<int> changed = (m_selection - valid) + (valid - m_selection);
    m_selection = valid;
    updateItems(changed);
}

void GridView::scrollToItem(int item)
{
    if (item < 0 || item >= m_layout.count)
        return;
    const QRectF rect = m_layout.cellRect(item);
    QScrollBar *bar = verticalScrollBar();
    if (rect.top() - m_layout.gap < bar->value())
        bar->setValue(int(std::floor(rect.top() - m_layout.gap)));
    else if (rect.bottom() + m_layout.gap > bar->value() + viewport()->height())
        bar->setValue(int(std::ceil(rect.bottom() + m_layout.gap - viewport()->height())));
}

void GridView::centreOnItem(int item)
{
    if (item < 0 || item >= m_layout.count)
        return;
    const QRectF rect = m_layout.cellRect(item);
    verticalScrollBar()->setValue(int(std::lround(rect.center().y() - viewport()->height() / 2.0)));
}

std::optional<int> GridView::itemAt(QPoint viewportPoint) const
{
    return m_layout.itemAt(toContent(viewportPoint));
}

QRect GridView::visualRect(int item) const
{
    return m_layout.cellRect(item).translated(0, -verticalScrollBar()->value()).toAlignedRect();
}

QList<int> GridView::visibleItems() const
{
    return m_layout.itemsIn(QRectF(viewport()->rect()).translated(0, verticalScrollBar()->value()));
}

PMCellView GridView::cell(int item)
{
    PMCellView result;
    fillCell(item, result, false);
    return result;
}

QSize GridView::pictureBox() const
{
    if (m_layout.cell.isEmpty())
        return {};
    PMCellView probe;
    probe.size = m_layout.cell;
    probe.labels = QStringList(m_labelLines, QString());
    const QSize box = (probe.pictureFrame().size() * viewport()->devicePixelRatioF()).toSize();
    return box.isEmpty() ? QSize() : box;
}

void GridView::reportPictureBox()
{
    const QSize box = pictureBox();
    if (box == m_reportedBox)
        return;
    m_reportedBox = box;
    if (onPictureBoxChanged)
        onPictureBoxChanged(box);
}

QPointF GridView::toContent(QPointF viewportPoint) const
{
    return viewportPoint + QPointF(0, verticalScrollBar()->value());
}

void GridView::fillCell(int item, PMCellView &cell, bool forPaint)
{
    if (m_dataSource)
        m_dataSource->fillCell(item, cell);
    cell.size = m_layout.cell;
    cell.selected = m_selection.contains(item);
    cell.hovering = m_hoverItem == item && isActiveWindow();
    if (!m_dataSource)
        return;
    cell.picture = forPaint ? fittedThumbnail(item, cell) : m_dataSource->thumbnail(item);
}

QPixmap GridView::fittedThumbnail(int item, const PMCellView &cell)
{
    const QPixmap thumbnail = m_dataSource->thumbnail(item);
    if (thumbnail.isNull())
        return thumbnail;
    const qreal ratio = viewport()->devicePixelRatioF();
    const QSize target = thumbnail.size().scaled((cell.pictureFrame().size() * ratio).toSize(), Qt::KeepAspectRatio);
    // Smaller thumbnails are drawn as they are: enlarging them once gains nothing.
    if (target.width() >= thumbnail.width() || target.isEmpty())
        return thumbnail;
    if (QPixmap ready = m_dataSource->fittedThumbnail(item, target, ratio);
        ready.size() == target && ready.devicePixelRatio() == ratio)
        return ready;
    return m_fitted.fitted(item, thumbnail, target, ratio).value_or(thumbnail);
}

void GridView::updateScrollBars()
{
    QScrollBar *bar = verticalScrollBar();
    const int height = viewport()->height();
    bar->setRange(0, std::max(0, int(std::ceil(m_layout.contentHeight())) - height));
    bar->setPageStep(height);
    bar->setSingleStep(std::max(1, int(m_layout.cell.height() / 4)));
}

void GridView::updateItems(const QSet<int> &items, CellPart part)
{
    // A cell's shadow is the same in every state of the cell. On whole device pixels the
    // cell covers its own pixels and a paint brings back what of its neighbours' shadows
    // falls on them (itemsReaching()), so those pixels are all that change: dirtying the
    // shadow's reach too would repaint every neighbour for each thumbnail that arrives.
    // Elsewhere the cell's edge pixels blend with the sheet and the shadows under them, and
    // the sheet is laid under the whole dirtied part (sheetRegion()), so the shadow's reach
    // is painted again, with slack for rounding.
    const QRect visible = viewport()->rect();
    for (int item : items) {
        if (item < 0 || item >= m_layout.count || !visualRect(item).intersects(visible))
            continue;
        viewport()->update(dirtyRect(item, part));
    }
}

QRect GridView::dirtyRect(int item, CellPart part)
{
    if (part == CellPart::PictureArea && m_dataSource && onWholePixels()) {
        // The picture area depends on the cell's own label lines. A thumbnail's arrival
        // repainting the picture alone leaves the cell's background, name, pill and stars,
        // most of what a cell costs to paint, as the first paint left them.
        PMCellView probe;
        m_dataSource->fillCell(item, probe);
        probe.size = m_layout.cell;
        return pictureDirtyRect(item, probe);
    }
    return onWholePixels() ? visualRect(item) : visualRect(item).adjusted(-8, -8, 8, 8);
}

QRect GridView::pictureDirtyRect(int item, const PMCellView &cell) const
{
    if (!onWholePixels())
        return visualRect(item).adjusted(-8, -8, 8, 8);
    const QPointF corner = m_layout.cellRect(item).topLeft() - QPointF(0, verticalScrollBar()->value());
    return cell.pictureArea().translated(corner).toAlignedRect();
}

void GridView::syncHover()
{
    const QPoint mouse = viewport()->mapFromGlobal(QCursor::pos());
    const bool over = isActiveWindow() && viewport()->underMouse() && viewport()->rect().contains(mouse);
    setHoverItem(over ? itemAt(mouse) : std::nullopt);
}

void GridView::setHoverItem(std::optional<int> item)
{
    if (item == m_hoverItem)
        return;
    QSet<int> changed;
    if (m_hoverItem)
        changed.insert(*m_hoverItem);
    if (item)
        changed.insert(*item);
    m_hoverItem = item;
    updateItems(changed);
}

void GridView::paintEvent(QPaintEvent *event)
{
    // A move to a screen of another pixel ratio shows first here.
    reportPictureBox();
    m_pictureRepaints.notePaint();
    QPainter painter(viewport());
    const double top = verticalScrollBar()->value();
    const qreal ratio = viewport()->devicePixelRatioF();
    const QRegion &dirty = event->region();
    const QList<int> items = itemsReaching(dirty);
    const QRegion sheet = sheetRegion(dirty, items);
    // Looked up once: the sheet shows in a strip for every gap between cells.
    const QPixmap backdrop = m_backdrop && !sheet.isEmpty() ? backdropImage() : QPixmap();
    for (const QRect &rect : sheet) {
        if (m_backdrop)
            painter.drawPixmap(rect, backdrop, QRectF(rect.topLeft() * ratio, rect.size() * ratio));
        else
            painter.fillRect(rect, SheetBackdrop::sheetColor());
    }
    const bool shadows = Finish::on();
    QList<int> withPictures;
    for (int item : items) {
        m_cell = PMCellView();
        fillCell(item, m_cell, true);
        painter.save();
        painter.translate(m_layout.cellRect(item).topLeft() - QPointF(0, top));
        if (shadows)
            PMCellView::paintShadow(painter, m_cell.size);
        m_cell.paint(painter);
        painter.restore();
        if (m_pictureRepaints.isWaiting(item) && (QRegion(pictureDirtyRect(item, m_cell) & viewport()->rect()) - dirty).isEmpty())
            m_pictureRepaints.painted(item);
        if (!m_cell.picture.isNull())
            withPictures.append(item);
    }
    if (m_dropPosition)
        painter.fillRect(dropMarker(*m_dropPosition), QColor::fromRgbF(1, 1, 1, 0.85f));
    if (m_band) {
        const QRectF band = m_band->rect.translated(0, -top);
        painter.fillRect(band, QColor::fromRgbF(1, 1, 1, 0.15f));
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.6f), 1));
        painter.drawRect(band.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    notePaintedPictures(withPictures);
}

void GridView::notePaintedPictures(const QList<int> &items)
{
    if (m_screenOfPicturesTold || !isSignalConnected(QMetaMethod::fromSignal(&GridView::screenOfPicturesPainted)))
        return;
    m_paintedPictures.unite(QSet<int>(items.cbegin(), items.cend()));
    const QList<int> inView = visibleItems();
    if (inView.isEmpty()
        || !std::all_of(inView.cbegin(), inView.cend(), [this](int item) { return m_paintedPictures.contains(item); }))
        return;
    m_screenOfPicturesTold = true;
    m_paintedPictures.clear();
    emit screenOfPicturesPainted();
}

QList<int> GridView::itemsReaching(const QRegion &dirty) const
{
    // Arrivals dirty cells scattered over the view, whose bounding rectangle holds most of
    // it: only the cells that, with their shadows, reach a dirtied part are painted (with
    // slack for rounding where cells do not fall on whole device pixels).
    const double top = verticalScrollBar()->value();
    const double reach = !onWholePixels() ? 8 : Finish::on() ? PMCellView::shadowReach : 0;
    QList<int> items;
    for (const QRect &rect : dirty)
        items += m_layout.itemsIn(QRectF(rect).adjusted(-reach, -reach, reach, reach).translated(0, top));
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    return items;
}

QRegion GridView::sheetRegion(const QRegion &dirty, const QList<int> &items) const
{
    // Cells cover most of the view, and laying the sheet under them only for the cells to
    // paint over it doubles what a frame writes. A cell covers its pixels only where its
    // edges fall on whole device pixels; elsewhere the sheet goes under everything.
    QRegion region = dirty;
    if (!onWholePixels())
        return region;
    const int top = verticalScrollBar()->value();
    for (int item : items)
        region -= m_layout.cellRect(item).toRect().translated(0, -top);
    return region;
}

bool GridView::onWholePixels() const
{
    const auto whole = [](qreal value) { return value == std::floor(value); };
    return whole(viewport()->devicePixelRatioF()) && whole(m_layout.gap) && whole(m_layout.cell.width())
           && whole(m_layout.cell.height());
}

const QPixmap &GridView::backdropImage()
{
    // The backdrop fills the whole view on every frame of a scroll; drawn once per size and
    // colour, it is a copy.
    const qreal ratio = viewport()->devicePixelRatioF();
    const QString key = QStringLiteral("%1x%2@%3/%4")
                            .arg(viewport()->width())
                            .arg(viewport()->height())
                            .arg(ratio)
                            .arg(SheetBackdrop::sheetColor().rgb());
    if (m_backdropImage.first != key) {
        QPixmap image(viewport()->size() * ratio);
        image.setDevicePixelRatio(ratio);
        QPainter painter(&image);
        m_backdrop->draw(painter, viewport()->rect());
        painter.end();
        m_backdropImage = {key, image};
    }
    return m_backdropImage.second;
}

void GridView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Sub-point jitter and height changes never lay the sheet out again.
    if (std::abs(viewport()->width() - m_layout.width) > 0.5)
        fitCells();
    else
        updateScrollBars();
}

void GridView::scrollContentsBy(int, int)
{
    m_fitted.dropQueued();
    // A wheel scroll moves cells under a resting mouse.
    syncHover();
    // The backdrop stays put while the cells move, so the whole view is painted again.
    viewport()->update();
}

bool GridView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QPointF point = toContent(help->pos());
        QString text;
        if (const std::optional<int> item = m_layout.itemAt(point))
            text = cell(*item).toolTip(point - m_layout.cellRect(*item).topLeft());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    if (event->type() == QEvent::Leave)
        setHoverItem(std::nullopt);
    return QAbstractScrollArea::viewportEvent(event);
}

void GridView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // Hover buttons show only in the active window.
    if (event->type() == QEvent::ActivationChange) {
        if (m_hoverItem)
            updateItems({*m_hoverItem});
        if (!isActiveWindow())
            endLoupe();
    }
}

void GridView::hideEvent(QHideEvent *event)
{
    endLoupe();
    QAbstractScrollArea::hideEvent(event);
}

const QCursor &GridView::loupeCursorImage()
{
    static const QCursor cursor = [] {
        const qreal ratio = 2;
        QPixmap image(QSize(24, 24) * ratio);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        const QRectF inner(2, 2, 20, 20);
        const QPixmap shadow = Symbols::pixmap(Symbols::Symbol::PlusMagnifier, inner.size(), QColor(0, 0, 0, 110), ratio);
        for (const QPointF offset : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
            painter.drawPixmap(inner.topLeft() + offset, shadow);
        painter.drawPixmap(inner.topLeft(), Symbols::pixmap(Symbols::Symbol::PlusMagnifier, inner.size(), Qt::white, ratio));
        painter.end();
        return QCursor(image, 10, 10);
    }();
    return cursor;
}
