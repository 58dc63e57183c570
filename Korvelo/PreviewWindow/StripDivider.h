#pragma once

#include <QWidget>

#include <functional>

// The thin handle between the preview strip and the photos: dragging it tells the body
// the pointer's x in the body's coordinates. Made only by PreviewBody.
//
// Thread: main thread only.
class StripDivider : public QWidget
{
    Q_OBJECT

public:
    explicit StripDivider(QWidget *body);

    std::function<void(double x)> moved;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
};
