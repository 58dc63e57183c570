#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Where the contact sheet's cells lie: rows of equal cells, `gap` points between cells and
// around the edges, filled left to right and top to bottom. Every answer is arithmetic,
// so a sheet of any size is laid out, hit-tested and painted in constant time per cell.
// Content coordinates: (0, 0) at the sheet's top left, y growing downward, in points.
struct GridLayout
{
    double width = 0; // of the grid
    double gap = 6;
    QSizeF cell = QSizeF(210, 210);
    int count = 0;

    // The cell size for a grid of `width`: as close to `targetWidth` as lets a whole number
    // of cells fill the width (a wider target gives one cell of that width), and as high as
    // a frame, a 3:2 picture box and the label band of `labelLines` lines need.
    static QSizeF fitCell(double width, double gap, double targetWidth, int labelLines, double frame);

    int columns() const;
    int rows() const;
    double contentHeight() const;
    QRectF cellRect(int item) const;
    // The cell at `point`; none in the gaps and past the last cell.
    std::optional<int> itemAt(QPointF point) const;
    // Where photos dropped at `point` go: before the cell under it or nearest to it on its
    // row (after it when past its middle), 0 ... count.
    int insertionIndex(QPointF point) const;
    // The items whose cells meet `rect`, in order.
    QList<int> itemsIn(const QRectF &rect) const;
};
