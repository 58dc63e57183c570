#pragma once

#include <QWidget>

#include <optional>

// The handle between the Info window's photo and its fields: a one-point line in an
// eleven-point hit area. Dragging it (after 2 points of movement) reports the horizontal
// distance from where the drag began, in screen coordinates; a double click asks for the
// automatic width and takes precedence over a drag.
class PhotoDivider : public QWidget
{
    Q_OBJECT

public:
    // `sign`: how the photo's width follows the drag: -1 for a photo right of the handle,
    // +1 left of it, -2 and +2 beside the middle photo, which grows on both sides.
    PhotoDivider(int sign, QWidget *parent = nullptr);

    int sign() const { return m_sign; }
    void setSign(int sign) { m_sign = sign; }

    static constexpr int hitWidth = 11;

signals:
    void dragStarted();
    void dragged(int distance);
    void dragEnded();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int m_sign;
    std::optional<int> m_pressedAt; // the screen x of the press
    bool m_dragging = false;
};
