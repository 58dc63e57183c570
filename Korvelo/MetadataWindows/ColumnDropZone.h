#pragma once

#include <QWidget>

// The dashed strip under a column of the metadata field editor while its layout is being
// customised: a field id dropped on it asks to move that field to the end of the column.
//
// Thread: main thread only.
class ColumnDropZone : public QWidget
{
    Q_OBJECT

public:
    ColumnDropZone(int column, QWidget *parent);

    int column() const { return m_column; }

signals:
    void dropped(const QString &id, int column);

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    int m_column;
};
