#pragma once

#include <QImage>
#include <QList>
#include <QWidget>

// The red, green and blue histogram of the photo in the preview. Counting runs on the
// serial queue "histogram" from a 256-pixel-wide sample, never the full picture; only the
// latest request's result is drawn: a request overtaken while waiting is not counted, and
// one overtaken while counting is dropped on arrival.
//
// Thread: show() and the view on the main thread; compute() on any.
class HistogramView : public QWidget
{
    Q_OBJECT

public:
    using Bins = QList<QList<double>>;

    explicit HistogramView(QWidget *parent = nullptr);

    // Counts `image` in the background and draws it when it is still the latest request; a
    // null image empties the view at once.
    void show(const QImage &image);
    using QWidget::show;

    // Empty, or red, green and blue of 256 heights each from 0 to 1.
    const Bins &bins() const { return m_bins; }

    // The sample's size for an image: 256 wide, the height in proportion (cut toward zero,
    // at least 1, at most 2560).
    static QSize sampleSize(QSize image);
    // The three histograms of `image`, scaled so the tallest of bins 1 to 254 is 1 (the
    // black and white ends are capped at 1 rather than flattening the rest); empty when the
    // image can't be sampled.
    static Bins compute(const QImage &image);

signals:
    // New bins were put in place.
    void binsChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setBins(const Bins &bins);

    Bins m_bins;
};
