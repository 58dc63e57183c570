// The part of a zoomed photo in view, shown with the pixels the screen gives it over a
// smaller stand-in while the whole photo is still being decoded.
#include "Korvelo/Loupe/LoupeView.h"

#include "Korvelo/Common/Appearance/ExposedImage.h"

#include <QPainter>
#include <QtMath>

namespace {

// A stand-in within a tenth of the photo's width is as sharp as the part would make it.
constexpr double asSharp = 0.9;

} // namespace

std::optional<QRectF> LoupeView::visibleFraction() const
{
    if (!m_zoomed || m_zoomFrame.isEmpty())
        return std::nullopt;
    const QRectF visible = m_zoomFrame.intersected(pictureArea());
    if (visible.isEmpty())
        return std::nullopt;
    // The frame is y-up; fractions count down from the picture's top.
    return QRectF((visible.left() - m_zoomFrame.left()) / m_zoomFrame.width(),
                  (m_zoomFrame.bottom() - visible.bottom()) / m_zoomFrame.height(),
                  visible.width() / m_zoomFrame.width(), visible.height() / m_zoomFrame.height());
}

// The device pixels the part in view fills.
QSize LoupeView::visibleOnScreen() const
{
    const QSizeF visible = m_zoomFrame.intersected(pictureArea()).size() * devicePixelRatioF();
    return QSize(qCeil(visible.width()), qCeil(visible.height()));
}

void LoupeView::showSharpRegion(const QImage &picture, const QRectF &covered)
{
    if (!m_zoomed || picture.isNull() || covered.isEmpty())
        return;
    const double photoWidth = picture.width() / covered.width();
    if (m_zoomImage.width() >= photoWidth * asSharp)
        return;
    m_sharpRegion = picture;
    m_sharpCovered = covered;
    update();
}

void LoupeView::paintSharpRegion(QPainter &painter, const QRectF &frame, const QRectF &exposed)
{
    if (m_sharpRegion.isNull())
        return;
    const QRectF placed(frame.x() + m_sharpCovered.x() * frame.width(), frame.y() + m_sharpCovered.y() * frame.height(),
                        m_sharpCovered.width() * frame.width(), m_sharpCovered.height() * frame.height());
    ExposedImage::draw(painter, m_sharpRegion, placed, exposed, devicePixelRatioF(),
                       m_zoomFactor > 1 ? Qt::FastTransformation : Qt::SmoothTransformation);
}
