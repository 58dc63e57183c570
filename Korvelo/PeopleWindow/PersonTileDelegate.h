#pragma once

#include <QStyledItemDelegate>

class PeopleModel;

// Paints a person's tile: the head in a circle (grey until its picture is cut), the name
// or "Add name", and the number of photos in scope. The name is edited in place in a
// field of its own; Return saves, Escape and leaving the field drop the text.
//
// Main thread only.
class PersonTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int headSide = 96;
    static const QSize tileSize;
    // The editor's property holding the id of the person it names.
    static constexpr const char *personProperty = "person";

    explicit PersonTileDelegate(PeopleModel &model, QObject *parent = nullptr);

    // Where the head and the name lie in a tile of `tile`.
    static QRect headRect(const QRect &tile);
    static QRect nameRect(const QRect &tile);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    PeopleModel &m_model;
};
