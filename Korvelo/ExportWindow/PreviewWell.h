#pragma once

#include <QImage>
#include <QWidget>

class QProgressBar;

// The dark well the Export window shows the first photo in, as the job would make it: the
// picture fitted inside a small margin, or a busy indicator until there is one.
//
// Main thread only.
class PreviewWell : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewWell(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage m_image;
    QProgressBar *m_busy;
};
