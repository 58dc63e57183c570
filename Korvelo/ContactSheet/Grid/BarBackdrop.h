#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

// The backdrop behind a bar (the sheet's toolbar and status bar, the navigator, the preview
// toolbar): flat in the bar's base colour, or in the new look a gentle vertical gradient
// with a light top line and a dark bottom line. It covers its parent's whole area, follows
// its size, lets every click through to the bar, and repaints when the look is switched.
// Made by Finish::paintBar().
//
// Thread: main thread only.
class BarBackdrop : public QWidget
{
    Q_OBJECT

public:
    explicit BarBackdrop(QWidget *bar);

    // Asked at every paint; the platform's plain mid grey at first.
    void setBase(std::function<QColor()> base) { m_base = std::move(base); }
    QColor base() const { return m_base(); }
    // Strength of the light top of the gradient; 0.12 at first.
    double sheen() const { return m_sheen; }
    void setSheen(double sheen) { m_sheen = sheen; }
    // Whether a dark line closes the bar at the bottom; true at first.
    bool bottomLine() const { return m_bottomLine; }
    void setBottomLine(bool bottomLine) { m_bottomLine = bottomLine; }

    // Paints the backdrop over `bounds`.
    void draw(QPainter &painter, const QRectF &bounds) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<QColor()> m_base;
    double m_sheen = 0.12;
    bool m_bottomLine = true;
};
