#pragma once

#include <QStyledItemDelegate>

// One line of the organiser's folder tree, drawn at the organiser's geometry: the folder
// symbol in the row's colour, the name, and on the main drive the explanation (the row's
// accessible description), on a rounded tint that shows the glow, the pick or the pointer
// (the row's background). The backup drive's lines are smaller.
class TreeFolderLine : public QStyledItemDelegate
{
    Q_OBJECT

public:
    struct Geometry
    {
        int indent;        // points a level
        qreal symbolSize;  // points
        qreal namePoints;  // the name's font size
        int padding;       // above and below the line
    };
    static constexpr Geometry mainDrive{26, 17, 16.5, 5};
    static constexpr Geometry backupDrive{20, 14, 13.5, 3};
    static constexpr qreal sayPoints = 13.5;
    static constexpr int sidePadding = 8;
    static constexpr int spacing = 10;
    static constexpr qreal cornerRadius = 7;

    // The symbol's colour, with its opacity; whether it is the Selects folder's symbol;
    // whether the explanation is the user's own part (semibold); whether the row is faint.
    static constexpr int tintRole = Qt::UserRole + 10;
    static constexpr int selectsRole = Qt::UserRole + 11;
    static constexpr int youRole = Qt::UserRole + 12;
    static constexpr int faintRole = Qt::UserRole + 13;

    TreeFolderLine(const Geometry &geometry, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    QFont nameFont(const QFont &base) const;
    static QFont sayFont(const QFont &base, bool you);

private:
    const Geometry m_geometry;
};
