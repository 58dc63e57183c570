#include "Korvelo/PreviewWindow/HistogramView.h"

#include "Platform/Threads/SerialQueue.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <array>
#include <mutex>

namespace {

// Shared by every view (there is one): the number of the latest request, and the queue
// that counts, one request at a time, never dropping one it has started.
std::mutex latestLock;
quint64 latest = 0; // guarded by latestLock

quint64 nextRequest()
{
    std::scoped_lock lock(latestLock);
    return ++latest;
}

bool isLatest(quint64 request)
{
    std::scoped_lock lock(latestLock);
    return latest == request;
}

SerialQueue &histogramQueue()
{
    static SerialQueue queue(QStringLiteral("histogram"));
    return queue;
}

// A sliver of a picture (1 × 10,000) would otherwise ask for a sample millions of rows
// high; ten times the width still counts every part of it.
constexpr qint64 maxSampleHeight = 2560;

} // namespace

HistogramView::HistogramView(QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Histogram"));
}

void HistogramView::show(const QImage &image)
{
    const quint64 request = nextRequest();
    if (image.isNull()) {
        setBins({});
        return;
    }
    QPointer<HistogramView> view(this);
    histogramQueue().async([view, image, request] {
        if (!isLatest(request))
            return;
        Bins bins = compute(image);
        // A request still queued when the program ends has nowhere to go.
        QCoreApplication *application = QCoreApplication::instance();
        if (!application)
            return;
        QMetaObject::invokeMethod(
            application,
            [view, bins = std::move(bins), request] {
                if (view && isLatest(request))
                    view->setBins(bins);
            },
            Qt::QueuedConnection);
    });
}

void HistogramView::setBins(const Bins &bins)
{
    m_bins = bins;
    update();
    emit binsChanged();
}

QSize HistogramView::sampleSize(QSize image)
{
    const qint64 width = std::max(1, image.width());
    const qint64 height = qint64(image.height()) * 256 / width;
    return QSize(256, int(std::clamp<qint64>(height, 1, maxSampleHeight)));
}

HistogramView::Bins HistogramView::compute(const QImage &image)
{
    if (image.isNull())
        return {};
    // One fast scale into bytes R, G, B, X: the sample, not the photo, is counted.
    const QImage sample = image.scaled(sampleSize(image.size()), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                              .convertToFormat(QImage::Format_RGBX8888);
    if (sample.isNull())
        return {};
    std::array<std::array<quint32, 256>, 3> counts{};
    for (int y = 0; y < sample.height(); ++y) {
        const uchar *pixel = sample.constScanLine(y);
        for (int x = 0; x < sample.width(); ++x, pixel += 4) {
            ++counts[0][pixel[0]];
            ++counts[1][pixel[1]];
            ++counts[2][pixel[2]];
        }
    }
    quint32 peak = 1;
    for (const auto &channel : counts)
        for (int bin = 1; bin <= 254; ++bin)
            peak = std::max(peak, channel[bin]);
    Bins bins;
    for (const auto &channel : counts) {
        QList<double> heights(256);
        for (int bin = 0; bin < 256; ++bin)
            heights[bin] = std::min(1.0, double(channel[bin]) / peak);
        bins.append(heights);
    }
    return bins;
}

void HistogramView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0.55f, 0.55f, 0.55f));
    if (m_bins.size() != 3)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Screen);
    const double w = width();
    const double h = height();
    const std::array<QColor, 3> colours = {QColor(255, 59, 48), QColor(40, 205, 65), QColor(0, 122, 255)};
    for (int channel = 0; channel < 3; ++channel) {
        // Heights count up from the bottom edge.
        QPainterPath path(QPointF(0, h));
        for (int i = 0; i < 256; ++i)
            path.lineTo(i / 255.0 * w, h - m_bins[channel][i] * h);
        path.lineTo(w, h);
        path.closeSubpath();
        QColor colour = colours[size_t(channel)];
        colour.setAlphaF(0.85f);
        painter.fillPath(path, colour);
    }
}
