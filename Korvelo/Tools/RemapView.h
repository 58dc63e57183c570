#pragma once

#include <QList>
#include <QSize>
#include <QWidget>

#include <functional>

class QComboBox;
class QVBoxLayout;

// The map of Remap: colour classes to star ratings, or star ratings to colour classes. One
// list serves both directions by position (entry i for colour class i + 1, or for i + 1
// stars), so a choice made in one direction shows in the other; 0 leaves the photos of
// that source alone. The class names are read as the rows are drawn, so they follow the
// user's names.
//
// Thread: main thread only.
class RemapView : public QWidget
{
    Q_OBJECT

public:
    using Go = std::function<void(bool toRating, const QList<int> &map)>;

    RemapView(bool toRating, QList<int> map, std::function<void()> close, Go go, QWidget *parent = nullptr);

    bool toRating() const { return m_toRating; }
    const QList<int> &map() const { return m_map; }
    // The rows' pop-up menus, in row order.
    QList<QComboBox *> choices() const { return m_choices; }

    // Opened from the menu: classes 1 to 5 to as many stars, the rest left alone.
    static QList<int> startingMap() { return {1, 2, 3, 4, 5, 0, 0, 0}; }
    static constexpr int classes = 8;
    static constexpr int ratings = 5;
    static constexpr QSize sheetSize{420, 380};

private:
    void setDirection(bool toRating);
    void fillRows();

    bool m_toRating;
    QList<int> m_map;
    QVBoxLayout *m_rows;
    QList<QComboBox *> m_choices;
};
