#pragma once

#include <QList>
#include <QScrollArea>

// A scrolling column of row views of fixed heights, the navigator's projects and tasks
// lists. The rows are handed in whole and replace the old ones (their owner rebuilds them
// on every reload); a click on a row that the row itself does not take selects it. The
// selected row view carries the property "rowSelected", which hand-drawn rows read to
// draw their selection.
//
// Main thread only.
class RowList : public QScrollArea
{
    Q_OBJECT

public:
    struct Row
    {
        QWidget *view;
        int height;
    };

    explicit RowList(const QString &name, QWidget *parent = nullptr);

    // The parent to make row views with, so they are the list's items from the start.
    QWidget *column() const { return m_column; }
    // The old rows are deleted once control returns to the event loop; the selection is
    // cleared.
    void setRows(const QList<Row> &rows);
    int count() const { return int(m_rows.size()); }
    QWidget *rowView(int row) const;
    // -1 when no row is selected.
    int selectedRow() const { return m_selected; }
    void selectRow(int row);
    // The row under a point of the column (content coordinates), -1 below the last.
    int rowAt(int y) const;
    QRect rowRect(int row) const;

signals:
    void clicked(int row);
    // `row` is -1 below the last row.
    void doubleClicked(int row);
    void menuRequested(int row, const QPoint &globalPosition);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layOutRows();

    QWidget *m_column;
    QList<Row> m_rows;
    int m_selected = -1;
};
