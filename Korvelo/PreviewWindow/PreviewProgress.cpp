#include "Korvelo/PreviewWindow/PreviewProgress.h"

#include "Korvelo/Common/Text/GroupedNumber.h"
#include "Korvelo/Common/Appearance/SystemColors.h"
#include "Korvelo/PreviewWindow/PreviewColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

PreviewProgress::PreviewProgress(QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Progress"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewProgress::set(int at, int of, const std::optional<QString> &left)
{
    if (at == m_at && of == m_of && left == m_left)
        return;
    m_at = at;
    m_of = of;
    m_left = left;
    setAccessibleDescription(text());
    update();
}

QString PreviewProgress::text() const
{
    QString line = GroupedNumber::text(m_at) + QStringLiteral(" of ") + GroupedNumber::text(m_of);
    if (m_left)
        line += QStringLiteral(" \u00B7 ") + *m_left;
    return line;
}

void PreviewProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    painter.fillRect(rect(), PreviewColors::window());
    QFont font = painter.font();
    font.setPointSizeF(10);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const QString line = text();
    const double textWidth = std::ceil(metrics.horizontalAdvance(line));
    painter.setPen(QColor::fromRgbF(0.62f, 0.62f, 0.62f));
    painter.drawText(QRectF(w - textWidth - 10, 0, textWidth + 10, h), Qt::AlignLeft | Qt::AlignVCenter, line);

    const QRectF track(10, (h - 6) / 2, std::max(0.0, w - textWidth - 30), 6);
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, 3, 3);
    painter.fillPath(trackPath, QColor::fromRgbF(0.24f, 0.24f, 0.24f));
    if (m_of < 1)
        return;
    QPainterPath done;
    done.addRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * m_at / m_of, track.height())), 3, 3);
    painter.fillPath(done, SystemColors::blue());
}
