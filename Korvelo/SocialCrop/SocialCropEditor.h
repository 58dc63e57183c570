#pragma once

#include "KorveloCore/Export/SocialSize.h"

#include <QPointF>
#include <QWidget>

#include <optional>

class SocialCropModel;

// The current photo's picture, fitted and centred, with the frame of the chosen size over
// it: outside the frame darkened, thirds lines and an outline inside. Dragging moves the
// frame point for point; the wheel zooms it. Without a picture it shows that the picture
// is loading and ignores drags and the wheel.
//
// Thread: main thread only.
class SocialCropEditor : public QWidget
{
    Q_OBJECT

public:
    SocialCropEditor(SocialCropModel &model, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    SocialCropModel &m_model;
    // Where the pressed button went down, and the placement when the drag began (none
    // until the pointer has moved a point).
    std::optional<QPointF> m_pressedAt;
    std::optional<FramePlacement> m_dragStart;
};
