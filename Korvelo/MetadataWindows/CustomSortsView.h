#pragma once

#include "Korvelo/ContactSheet/Library/CustomSort.h"

#include <QList>
#include <QWidget>

#include <functional>

class QGridLayout;
class QPushButton;

// "Custom Sorts": the user's own sheet orders, each a name, a "Sort by" and a "Then by"
// template and whether the second runs backwards. Edits a private copy, starting from
// the example "Aperture" when there is none, and hands the named rows with a "Sort by"
// over only on "Save".
//
// Main thread only.
class CustomSortsView : public QWidget
{
    Q_OBJECT

public:
    // `sorts` are the stored sorts when the panel opens; `save` stores and re-sorts (the
    // controller's); `close` closes the window.
    CustomSortsView(const QList<CustomSort> &sorts, std::function<void()> close,
                    std::function<void(const QList<CustomSort> &)> save, QWidget *parent = nullptr);

    // The sort a new panel offers when there is none yet.
    static CustomSort example();

    const QList<CustomSort> &sorts() const { return m_sorts; }
    // "Add Sort": a blank row; at most ten.
    void addSort();
    void removeSort(const QUuid &id);
    // "Save": hands over the rows with a name (not blank) and a "Sort by", then closes.
    void save();

private:
    void showRows();
    CustomSort *sortWith(const QUuid &id);

    QList<CustomSort> m_sorts;
    std::function<void()> m_close;
    std::function<void(const QList<CustomSort> &)> m_save;
    QGridLayout *m_grid;
    QPushButton *m_add;
};
