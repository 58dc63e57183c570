#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

class StackPanel;

// The in-sheet magnifier: while the user holds a press on a thumbnail with the loupe tool,
// it covers the sheet's body with that photo at one image pixel per screen pixel, centred
// on the pressed spot, and moves the picture with the mouse; the picture always covers
// the view along any axis where it is larger, and is centred along any where it is
// smaller. Shows only what it is given: the owner picks the image, its pixel size and
// the spot, and hands over the full image when it has loaded. Hosts the stack panel in
// its lower right corner.
//
// Thread: main thread only.
class SheetLoupe : public QWidget
{
    Q_OBJECT

public:
    // Starts hidden.
    explicit SheetLoupe(QWidget *parent = nullptr);

    // Shows `image` stretched to `pixelSize` (the full image's, even when `image` is a
    // smaller preview) with `centre` (fractions of the width from the left and of the
    // height from the top) under the middle of the view. A zero or absent pixel size
    // places nothing.
    void show(const QImage &image, QSize pixelSize, QPointF centre);
    using QWidget::show;
    // The full image has arrived: it takes the preview's place, the spot under the middle
    // staying where it was.
    void replaceImage(const QImage &image);
    // Moves the picture by `movement` points, y growing upward, as the grid reports drags.
    void pan(QPointF movement);
    // Hides the view and lets go of the image.
    void hide();

    // Where the picture lies in the view, empty while nothing is placed; and the spot kept
    // under the middle.
    QRectF pictureRect() const { return m_placed; }
    QPointF centre() const { return m_centre; }

    StackPanel *stackPanel() const { return m_stackPanel; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void placeStackPanel();
    QColor background() const;

    QImage m_image;
    QPointF m_centre{0.5, 0.5};
    QSizeF m_size;      // the picture in points
    qreal m_scale = 2;  // device pixels a point, as of the last show()
    QRectF m_placed;
    StackPanel *m_stackPanel;
};
