#pragma once

#include "Korvelo/ContactSheet/Grid/FittedThumbs.h"
#include "Korvelo/ContactSheet/Grid/GridLayout.h"
#include "Korvelo/ContactSheet/Grid/PMCellView.h"
#include "Korvelo/ContactSheet/Grid/PictureRepaints.h"
#include "Korvelo/ContactSheet/Grid/SheetBackdrop.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QSet>

#include <functional>
#include <optional>

class GridDataSource;
class GridDelegate;
class QMenu;
class QTimer;

// The contact sheet: a scrolling grid of drawn cells, one per visible photo. Cells are not
// widgets: the layout is arithmetic (GridLayout), only the rows in view are painted, each
// through one PMCellView filled from the data source, and a change of one photo repaints
// its cell alone (reloadItems()).
//
// Besides ordinary selection, the grid adds what culling needs: Shift-click ranges that add
// to the selection from an anchor, a plain click that narrows a selection to one photo when
// the mouse did not move, double clicks reported only when both presses hit one photo, the
// in-sheet magnifier driven by pressing on a picture while `loupeCursor` is on, a context
// menu supplied by its owner, cells sized so that a whole number fills the width, and the
// sheet's colours and backdrop.
//
// Thread: main thread only.
class GridView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit GridView(QWidget *parent = nullptr);
    ~GridView() override;

    // Not owned; both outlive the grid or are unset first.
    void setDataSource(GridDataSource *dataSource);
    void setDelegate(GridDelegate *delegate) { m_delegate = delegate; }

    // Called with the item of a double click.
    std::function<void(int item)> onDoubleClick;
    // The context menu for an item, or for empty space when given none; the grid takes the
    // menu and deletes it once closed. No menu: nothing shows.
    std::function<QMenu *(std::optional<int> item)> onContextMenu;
    // A loupe press began on this item, at this spot as fractions of the picture.
    std::function<void(int item, QPointF fraction)> onLoupeBegin;
    // The mouse moved during a loupe press: the movement since the last report in points,
    // y growing upward.
    std::function<void(QPointF movement)> onLoupeDrag;
    // The loupe press ended; always called once for each onLoupeBegin.
    std::function<void()> onLoupeEnd;
    // A key pressed during a loupe press.
    std::function<void(QKeyEvent *event)> onLoupeKey;
    // The picture box changed (see pictureBox()): the owner can have thumbnails fitted to it
    // ahead of their first paint.
    std::function<void(QSize pixels)> onPictureBoxChanged;

    bool loupeCursor() const { return m_loupeCursor; }
    // The grid's cursor becomes the magnifier, and a press on a picture drives the
    // magnifier instead of selecting.
    void setLoupeCursor(bool on);
    // The wished cell width in points (210 at first) and the label lines under each name.
    double targetWidth() const { return m_targetWidth; }
    void setTargetWidth(double width) { m_targetWidth = width; }
    int labelLines() const { return m_labelLines; }
    void setLabelLines(int lines) { m_labelLines = lines; }
    std::optional<int> lastClicked() const { return m_lastClicked; }
    std::optional<int> anchor() const { return m_anchor; }

    // Sizes the cells for the current width, target width and label lines; an unchanged
    // size lays nothing out again.
    void fitCells();
    // Takes up the sheet look and the finish again: gap, colours, backdrop, cell size.
    void applyLook();
    // Installs the sheet backdrop in the new look and removes it otherwise.
    void applyBackdrop();

    // Asks the data source again for everything; the selection is cleared, as the items
    // now stand for other photos.
    void reloadData();
    // Repaints the cells of these items.
    void reloadItems(const QList<int> &items);
    // Repaints the pictures of these items' cells: all that a thumbnail's arrival, or the
    // news that there is none, changes (the picture, its note, the marks and buttons on it).
    // Arrivals are repainted together, at most once a frame (PictureRepaints).
    void reloadPictures(const QList<int> &items);

    // The selected items in ascending order.
    QList<int> selectedItems() const;
    bool isSelected(int item) const { return m_selection.contains(item); }
    // Replaces the selection without telling the delegate (the owner's own change).
    void setSelection(const QSet<int> &items);
    // The left and right arrow keys: selects the cell `delta` after the last selected one
    // (or, for a step back, before the first), alone or, with `extend`, added to the
    // selection, tells the delegate and scrolls it into view. With nothing selected a step
    // forward starts at the first cell and a step back at the last. A step past either end
    // beeps and changes nothing.
    void stepSelection(int delta, bool extend);
    // Scrolls the least that brings the item's cell into view, to the nearer edge.
    void scrollToItem(int item);
    // Scrolls so that `item`'s cell sits at the middle of the view, as far as the sheet allows.
    void centreOnItem(int item);

    const GridLayout &layout() const { return m_layout; }
    // The item under a point of the viewport.
    std::optional<int> itemAt(QPoint viewportPoint) const;
    // An item's cell in viewport coordinates.
    QRect visualRect(int item) const;
    // The items whose cells show in the viewport, in order.
    QList<int> visibleItems() const;
    // The cell as it is painted now (for the item's hit-tests and tests).
    PMCellView cell(int item);
    // The box, in device pixels, each cell fits its picture into; empty before the cells
    // are sized.
    QSize pictureBox() const;

    // The magnifier cursor, made once.
    static const QCursor &loupeCursorImage();

signals:
    // Every cell in view has been painted with its picture since the sheet was last
    // reloaded: once per reload, and watched for only while something is connected.
    void screenOfPicturesPainted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    struct LoupePress
    {
        QPointF last; // global position of the last report
    };
    struct ButtonPress
    {
        int item;
        PMCellView::HoverButton button;
    };
    struct ItemPress
    {
        int item;
        QPoint at; // viewport position of the press
        bool mayCollapse;
    };
    struct Band
    {
        QPointF origin; // content coordinates
        QSet<int> base; // the selection the band adds to
        QRectF rect;
        QPointF mouse; // viewport coordinates, for scrolling while the mouse rests past an edge
    };

    QPointF toContent(QPointF viewportPoint) const;
    void fillCell(int item, PMCellView &cell, bool forPaint);
    QPixmap fittedThumbnail(int item, const PMCellView &cell);
    // Tells onPictureBoxChanged when the box differs from the one last told.
    void reportPictureBox();
    // The part of `dirty` (viewport coordinates) the sheet's backdrop shows in, around the
    // cells of `items`.
    // The cells to paint for a dirtied region, in order.
    QList<int> itemsReaching(const QRegion &dirty) const;
    QRegion sheetRegion(const QRegion &dirty, const QList<int> &items) const;
    // Whether every cell's edges fall on whole device pixels.
    bool onWholePixels() const;
    // Notes the items just painted with their pictures, and tells when they complete a
    // screen.
    void notePaintedPictures(const QList<int> &items);
    const QPixmap &backdropImage();
    void updateScrollBars();
    enum class CellPart { Whole, PictureArea };
    void updateItems(const QSet<int> &items, CellPart part = CellPart::Whole);
    // What of an item's cell to repaint for a change of `part`, in viewport coordinates.
    QRect dirtyRect(int item, CellPart part);
    // What a change of the picture of `cell`, filled for `item`, dirties.
    QRect pictureDirtyRect(int item, const PMCellView &cell) const;
    void setHoverItem(std::optional<int> item);
    void press(QMouseEvent *event, int clickCount);
    bool pressCell(int item, QPointF contentPoint, Qt::KeyboardModifiers modifiers);
    bool beginLoupe(int item, QPointF contentPoint, QPointF globalPoint);
    void endLoupe();
    bool extendRange(int item);
    std::optional<int> rangeAnchor(int item) const;
    void platformPress(std::optional<int> hit, Qt::KeyboardModifiers modifiers, QPoint at, bool wasSelected, int clickCount);
    void changeSelection(const QSet<int> &selection);
    void collapse(int item);
    void moveBand(QPointF viewportPoint);
    void scrollBand();
    void startDrag();
    // The up and down arrow keys: from the current cell, kept within the sheet.
    void step(int delta, bool extend);
    // A drag of this grid's own photos that the delegate lets drop back in.
    bool takesDrop(const QDropEvent *event) const;
    void showDropPosition(std::optional<int> position);
    QRect dropMarker(int position) const;
    void syncHover();

    GridDataSource *m_dataSource = nullptr;
    GridDelegate *m_delegate = nullptr;
    GridLayout m_layout;
    std::optional<SheetBackdrop> m_backdrop;
    std::pair<QString, QPixmap> m_backdropImage; // the backdrop drawn for a size and colour
    PMCellView m_cell; // refilled for every cell painted
    FittedThumbs m_fitted;
    PictureRepaints m_pictureRepaints;
    QSize m_reportedBox;
    QSet<int> m_paintedPictures; // since the last reload, while screenOfPicturesPainted is watched
    bool m_screenOfPicturesTold = false;

    bool m_loupeCursor = false;
    double m_targetWidth = 210;
    int m_labelLines = 0;
    std::optional<int> m_lastClicked;
    std::optional<int> m_anchor;
    std::optional<int> m_current; // where the arrow keys start
    QSet<int> m_selection;
    std::optional<int> m_hoverItem;

    std::optional<LoupePress> m_loupe;
    std::optional<ButtonPress> m_buttonPress;
    std::optional<ItemPress> m_itemPress;
    std::optional<Band> m_band;
    QTimer *m_bandScroll; // scrolls while the band's corner lies above or below the view
    std::optional<int> m_dropPosition; // where a drag within the sheet would put its photos
};
