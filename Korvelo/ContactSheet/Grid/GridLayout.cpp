/*
 * Turns a width, gap, cell size and item count into grid geometry and maps points and rectangles
 * back to item numbers. fitCell() picks the size the caller stores in the layout; the other
 * methods derive from the current fields and cache nothing, so a changed field counts at once.
 */
#include "Korvelo/ContactSheet/Grid/GridLayout.h"

#include <cmath>

QSizeF GridLayout::fitCell(double width, double gap, double targetWidth, int labelLines, double frame)
{
    const double available = width - 2 * gap;
    double w = targetWidth;
    if (w < available) {
        const int columns = std::max(1, int(std::floor((available + gap) / (w + gap))));
        // Rounded down so that columns() finds the same count again: width 1000, gap 6 and target
        // 210 give 4 columns of 242, while 243 would leave room for only 3.
        w = std::floor((available - gap * (columns - 1)) / columns);
    }
    const double box = 2 * frame + 8;
    // std::round takes halves away from zero.
    const double h = std::round(box + (w - box) * 2 / 3 + (labelLines + 1) * 14 + 22);
    return QSizeF(w, h);
}

int GridLayout::columns() const
{
    const double available = width - 2 * gap;
    return std::max(1, int(std::floor((available + gap) / (cell.width() + gap))));
}

int GridLayout::rows() const
{
    return count <= 0 ? 0 : (count + columns() - 1) / columns();
}

double GridLayout::contentHeight() const
{
    const int rowCount = rows();
    return rowCount == 0 ? 2 * gap : 2 * gap + rowCount * cell.height() + (rowCount - 1) * gap;
}

QRectF GridLayout::cellRect(int item) const
{
    const int column = item % columns();
    const int row = item / columns();
    return QRectF(gap + column * (cell.width() + gap), gap + row * (cell.height() + gap), cell.width(), cell.height());
}

std::optional<int> GridLayout::itemAt(QPointF point) const
{
    const double x = point.x() - gap;
    const double y = point.y() - gap;
    // Checked before the casts below, which truncate toward zero and would put a point in the top
    // or left margin into the first cells.
    if (x < 0 || y < 0 || cell.width() <= 0 || cell.height() <= 0)
        return std::nullopt;
    const int column = int(x / (cell.width() + gap));
    const int row = int(y / (cell.height() + gap));
    if (column >= columns() || x - column * (cell.width() + gap) >= cell.width()
        || y - row * (cell.height() + gap) >= cell.height())
        return std::nullopt;
    const qint64 item = qint64(row) * columns() + column;
    if (item >= count)
        return std::nullopt;
    return int(item);
}

QList<int> GridLayout::itemsIn(const QRectF &rect) const
{
    QList<int> items;
    if (count <= 0 || rect.isEmpty())
        return items;
    const double pitchX = cell.width() + gap;
    const double pitchY = cell.height() + gap;
    // The first row whose bottom edge lies past the rectangle's top: with gap 6 and height 210, a
    // top of 216 only touches row 0, so the scan starts at row 1.
    const int firstRow = std::max(0, int(std::floor((rect.top() - gap - cell.height()) / pitchY)) + 1);
    const int lastRow = std::min(rows() - 1, int(std::floor((rect.bottom() - gap) / pitchY)));
    const int firstColumn = std::max(0, int(std::floor((rect.left() - gap - cell.width()) / pitchX)) + 1);
    const int lastColumn = std::min(columns() - 1, int(std::floor((rect.right() - gap) / pitchX)));
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const int item = row * columns() + column;
            if (item >= count)
                return items;
            if (cellRect(item).intersects(rect))
                items.append(item);
        }
    }
    return items;
}

int GridLayout::insertionIndex(QPointF point) const
{
    if (count <= 0)
        return 0;
    // Rows change hands halfway through the gap between them.
    const int row = std::clamp(int(std::floor((point.y() - gap / 2) / (cell.height() + gap))), 0, rows() - 1);
    const double x = point.x() - gap + gap / 2;
    const int column = std::clamp(int(std::floor(x / (cell.width() + gap))), 0, columns() - 1);
    const double middle = gap + column * (cell.width() + gap) + cell.width() / 2;
    const int index = row * columns() + column + (point.x() >= middle ? 1 : 0);
    // A short last row can overshoot: with 5 items in 4 columns, the right half of the last column
    // gives 8, cut to 5.
    return std::min(index, count);
}
