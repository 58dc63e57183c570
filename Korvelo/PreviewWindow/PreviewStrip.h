#pragma once

#include "Korvelo/PreviewWindow/PreviewStripItem.h"

#include <QImage>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QListView;
class SegmentedControl;
class StripDelegate;
class StripModel;

// The film strip down the left of the preview window: a scope switch ("All", "Selected")
// over a list of tiles, one per column of the sheet, the current photo's tile lit. It
// holds no photos and loads no pictures: the owner gives the rows, answers for thumbnails
// and is told of clicks, the scope and scrolling. The list takes neither selection nor
// keyboard focus, so culling keys stay with the photos.
//
// Thread: main thread only; callbacks are called synchronously.
class PreviewStrip : public QWidget
{
    Q_OBJECT

public:
    using Item = PreviewStripItem;

    explicit PreviewStrip(QWidget *parent = nullptr);

    const QList<Item> &items() const;
    // Replaces every row and redraws the list; the owner then sets the current row.
    void setItems(const QList<Item> &items);
    // Replaces one row after its rating, class or tag changed; other rows are ignored.
    void reload(int row, const Item &item);

    int current() const { return m_current; }
    // Redraws the old and the new current row and scrolls a valid one into view.
    void setCurrent(int row);

    // The URLs of the rows in view, in order.
    QStringList visibleURLs() const;
    // A tile's height: the strip's width × 128 / 150, rounded.
    int rowHeight() const { return m_rowHeight; }

    // The owner's loaded thumbnail of a photo; none asks `request` to load it.
    std::function<std::optional<QImage>(const QString &url)> image;
    std::function<void(const QString &url)> request;
    std::function<void(const QStringList &urls)> onScrolled;
    std::function<void(int row)> onPick;
    std::function<void(bool selectedOnly)> onSelectedOnly;

    SegmentedControl *scope() const { return m_scope; }
    QListView *list() const { return m_list; }

    // The picture of a tile: the owner's thumbnail, or a null image after asking for it.
    QImage pictureFor(const QString &url) const;
    // Redraws the tiles of `url` after its thumbnail arrived.
    void refreshPicture(const QString &url);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOut();
    void applyLook();
    void refreshCurrent(int old);
    void refreshRow(int row);

    SegmentedControl *m_scope;
    QListView *m_list;
    StripModel *m_model;
    StripDelegate *m_delegate;
    int m_current = 0;
    int m_rowHeight = 128;
};
