#pragma once

#include <QWidget>

// A small drawn folder on wheels with flames behind it, beside a project's folder summary.
// `height` is the picture's height; its width is height × 24 / 20.
class FolderOnWheels : public QWidget
{
    Q_OBJECT

public:
    explicit FolderOnWheels(qreal height, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const qreal m_height;
};
