#pragma once

#include <QScrollBar>

// The contact sheet's scroll bar. A scroll moves the handle by a few pixels a frame, yet a
// plain scroll bar repaints itself whole on every move; the raster engine splits a fill as
// tall as the sheet into pieces for Qt's global thread pool and waits for all of them, so
// on a busy machine each frame waited for other threads to be scheduled. A value change
// here repaints only where the handle was drawn and where it now goes, which is all that
// changes; everything else repaints the bar whole, as QScrollBar does.
//
// Thread: main thread only.
class GridScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    explicit GridScrollBar(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void sliderChange(SliderChange change) override;

private:
    QRect handleRect() const;
    bool atEnd(int value) const { return value <= minimum() || value >= maximum(); }

    // The handle as last painted; empty until the first paint.
    QRect m_paintedHandle;
    int m_paintedValue = 0;
};
