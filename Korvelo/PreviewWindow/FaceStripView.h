#pragma once

#include "Korvelo/SheetChrome/PaintedItems.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

// The same face cut from each frame of a stack, three tiles to a row, so closed eyes or a
// turned head show before a frame is chosen; or a note in their place. Passive: the owner
// gives tiles and note and is told which tile was clicked. Tiles are painted, and named
// to screen readers as painted items.
//
// Thread: main thread only.
class FaceStripView : public QWidget, public PaintedItems
{
    Q_OBJECT

public:
    struct Cell
    {
        QImage image;   // the face; null until it is found
        QString label;  // along the tile's bottom edge
        bool current = false;
        bool top = false;
    };

    explicit FaceStripView(QWidget *parent = nullptr);

    const QList<Cell> &cells() const { return m_cells; }
    // Replaces every tile.
    void setCells(const QList<Cell> &cells);
    const QString &note() const { return m_note; }
    // Shows the note; an empty one hides it.
    void setNote(const QString &note);
    QLabel *noteField() const { return m_noteField; }

    // Told the index of the tile clicked.
    std::function<void(int index)> onPick;

    // Tile i's frame for a strip `width` wide: side (width - 8) / 3, 4 apart, rows from the
    // top.
    static QRectF tileRect(int index, double width);
    // The tile's border: its width (3 current, 1.5 top, else 0) and colour.
    static std::pair<double, QColor> border(const Cell &cell);

    QAccessible::Role viewRole() const override { return QAccessible::List; }
    int itemCount() const override { return int(m_cells.size()); }
    QString itemName(int item) const override;
    QRectF itemRect(int item) const override { return tileRect(item, width()); }
    QAccessible::Role itemRole(int) const override { return QAccessible::ListItem; }
    QAccessible::State itemState(int item) const override;
    QStringList itemActions(int item) const override;
    void doItemAction(int item, const QString &action) override;

signals:
    // The tiles or the note were replaced (their rows or lines decide the wanted height).
    void contentChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void paintTile(QPainter &painter, const Cell &cell, const QRectF &tile) const;
    void pick(int index);

    QList<Cell> m_cells;
    QString m_note;
    QLabel *m_noteField;
};
