#include "Korvelo/FolderOrganiser/Sheet/FolderOnWheels.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// A flame: from its first point, quadratic curves through each following pair (control,
// end), closed.
QPainterPath flame(std::initializer_list<QPointF> points)
{
    const auto *point = points.begin();
    QPainterPath path(*point++);
    for (; point + 1 < points.end(); point += 2)
        path.quadTo(point[0], point[1]);
    path.closeSubpath();
    return path;
}

QColor rgb(qreal red, qreal green, qreal blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

} // namespace

FolderOnWheels::FolderOnWheels(qreal height, QWidget *parent)
    : QWidget(parent)
    , m_height(height)
{
    setAccessibleName(QStringLiteral("Folder on wheels"));
    setFixedSize(sizeHint());
}

QSize FolderOnWheels::sizeHint() const
{
    return {int(std::lround(m_height * 24 / 20)), int(std::lround(m_height))};
}

void FolderOnWheels::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal unit = width() / 24.0;
    painter.scale(unit, unit);
    painter.setPen(Qt::NoPen);

    painter.setBrush(rgb(0.86, 0.16, 0.10));
    painter.drawPath(flame({{9, 5}, {4, 4.5}, {0.5, 5.8}, {4, 7.6}, {3, 9.6}, {-0.2, 10}, {3.6, 11.6},
                            {3.2, 13.6}, {1, 15.2}, {6, 15.4}, {9, 14.5}}));
    painter.setBrush(rgb(1, 0.55, 0.08));
    painter.drawPath(flame({{9, 6.4}, {5.2, 6.2}, {2.8, 7.2}, {5.6, 8.6}, {4.8, 10}, {2.4, 10.4}, {5.4, 11.6},
                            {5, 13.2}, {3.4, 14.2}, {7.2, 14}, {9, 13.4}}));
    painter.setBrush(rgb(1, 0.86, 0.25));
    painter.drawPath(flame({{9, 8}, {6.6, 8.2}, {5, 9}, {6.8, 10}, {6.2, 10.8}, {4.8, 11.4}, {6.8, 12},
                            {7.4, 12.8}, {9, 12.4}}));

    const QColor edge = rgb(0.1, 0.32, 0.75);
    painter.setBrush(edge);
    painter.drawRoundedRect(QRectF(7.5, 3, 6.5, 3), 1, 1);
    painter.drawRect(QRectF(7.5, 4.5, 6.5, 1.5));

    QLinearGradient back(15, 5, 15, 15.6);
    back.setColorAt(0, rgb(0.42, 0.68, 1.0));
    back.setColorAt(1, rgb(0.2, 0.5, 0.98));
    painter.setBrush(back);
    painter.setPen(QPen(edge, std::max(0.5, 0.6 / unit)));
    painter.drawRoundedRect(QRectF(7, 5, 16, 10.6), 1.6, 1.6);
    painter.setPen(Qt::NoPen);

    QLinearGradient front(15, 7.2, 15, 15);
    front.setColorAt(0, rgb(0.55, 0.76, 1.0));
    front.setColorAt(1, rgb(0.32, 0.6, 1.0));
    painter.setBrush(front);
    painter.drawRoundedRect(QRectF(7.6, 7.2, 14.8, 7.8), 1.2, 1.2);

    for (const qreal x : {8.7, 16.5}) {
        painter.setBrush(QColor::fromRgbF(0.12f, 0.12f, 0.12f));
        painter.drawEllipse(QRectF(x, 14.3, 5, 5));
        painter.setBrush(QColor::fromRgbF(0.75f, 0.75f, 0.75f));
        painter.drawEllipse(QRectF(x + 1.5, 15.8, 2, 2));
    }
}
