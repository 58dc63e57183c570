#pragma once

#include <QSplitter>

// The split of the main window: the navigator on the left, the sheet area beside it. The
// navigator keeps its width when the window resizes (the sheet takes the change), is 180
// to 520 pixels wide and always leaves the sheet 700; neither side collapses.
//
// Main thread only.
class SidebarSplitView : public QSplitter
{
    Q_OBJECT

public:
    static constexpr int narrowest = 180;
    static constexpr int widest = 520;
    static constexpr int sheetRoom = 700;
    static constexpr int startWidth = 280;

    // The navigator goes first, `startWidth` wide; the sheet area takes the rest.
    SidebarSplitView(QWidget *navigator, QWidget *sheet, QWidget *parent = nullptr);

    // The widest the navigator may be at the split's present width.
    int navigatorMaximum() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
