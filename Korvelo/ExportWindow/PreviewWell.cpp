#include "Korvelo/ExportWindow/PreviewWell.h"

#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>

namespace {

constexpr int padding = 6;
constexpr qreal cornerRadius = 6;

} // namespace

PreviewWell::PreviewWell(QWidget *parent)
    : QWidget(parent)
    , m_busy(new QProgressBar(this))
{
    setAccessibleName(QStringLiteral("First photo as it will be exported"));
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(60, 8);
    m_busy->setAccessibleName(QStringLiteral("Working out the first photo"));
}

void PreviewWell::setImage(const QImage &image)
{
    m_image = image;
    m_busy->setVisible(m_image.isNull());
    update();
}

void PreviewWell::resizeEvent(QResizeEvent *)
{
    m_busy->move((width() - m_busy->width()) / 2, (height() - m_busy->height()) / 2);
}

void PreviewWell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath well;
    well.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(well, QColor(0, 0, 0, 217));
    if (m_image.isNull())
        return;
    const QRect inside = rect().adjusted(padding, padding, -padding, -padding);
    QSize fitted = m_image.size().scaled(inside.size(), Qt::KeepAspectRatio);
    const QRect target(inside.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted);
    painter.drawImage(target, m_image);
}
