#pragma once

#include <QImage>
#include <QWidget>

// The Info window's photo: the picture fitted into the frame over a dark fill, in a rounded
// frame. Redrawn only when it is handed another picture, so typing in the fields beside it
// never redraws the photo.
class InfoPhotoImage : public QWidget
{
    Q_OBJECT

public:
    explicit InfoPhotoImage(QWidget *parent = nullptr);

    const QImage &image() const { return m_image; }
    // The same picture (by its cache key) changes nothing.
    void setImage(const QImage &image);

    // How many times a picture change asked for a redraw; for the window's tests.
    int pictureChanges() const { return m_changes; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    int m_changes = 0;
};
