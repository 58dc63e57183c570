#include "KorveloCore/Export/Exporter.h"

#include "KorveloCore/Export/Resampling.h"
#include "KorveloCore/Support/PixelBudget.h"

#include <QColorSpace>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>

#include <cmath>

namespace {

// Spaces of every kind and tabs, but not line breaks, as the text line would show them.
QString trimmedSpaces(const QString &text)
{
    const auto space = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && space(text[start]))
        ++start;
    while (end > start && space(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// The logo's first picture at the size it is drawn, or null when the file is no picture
// or one too large to hold.
QImage logoAt(const QString &path, double width)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || !PixelBudget::fitsDecode(size.width(), size.height(), 4) || !(width >= 1))
        return {};
    const QImage logo = reader.read();
    if (logo.isNull())
        return {};
    const double height = width * double(logo.height()) / double(logo.width());
    return logo.scaled(QSize(int(std::lround(width)), std::max(1, int(std::lround(height)))), Qt::IgnoreAspectRatio,
                       Qt::SmoothTransformation);
}

// Left, centre or right (and top, middle or bottom) along a side of `room`.
double placed(int place, double room, double length, double margin)
{
    return place == 0 ? margin : place == 1 ? (room - length) * 0.5 : room - margin - length;
}

// The text's shadow: its shape in the shadow's tone, blurred, laid under it.
void drawShadow(QPainter &painter, const QString &text, const QFont &font, QPointF origin, const QRectF &bounds,
                double blur, QColor tone)
{
    const int pad = int(std::ceil(blur * 3)) + 2;
    const QRect area = bounds.translated(origin).toAlignedRect().adjusted(-pad, -pad, pad, pad);
    if (!PixelBudget::fitsDecode(area.width(), area.height(), 4))
        return;
    QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull())
        return;
    mask.fill(Qt::transparent);
    {
        QPainter shape(&mask);
        shape.setRenderHint(QPainter::TextAntialiasing);
        shape.setFont(font);
        shape.setPen(tone);
        shape.drawText(origin - QPointF(area.topLeft()), text);
    }
    painter.drawImage(area.topLeft(), Resampling::blurred(mask, blur));
}

} // namespace

namespace Exporter {

QImage stamp(const QImage &picture, const Watermark &watermark, const QString &text)
{
    QImage surface = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (surface.isNull())
        return picture;
    const double width = surface.width();
    const double height = surface.height();
    const double shorter = std::min(width, height);
    const double margin = shorter * watermark.margin / 100;
    const int column = int(watermark.position) % 3;
    const int row = int(watermark.position) / 3;
    bool drewSomething = false;

    QPainter painter(&surface);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

    double logoOffset = 0;
    if (watermark.logoPath) {
        const QImage logo = logoAt(*watermark.logoPath, watermark.logoSize * width / 100);
        if (!logo.isNull()) {
            painter.setOpacity(std::clamp(watermark.logoOpacity, 0.0, 1.0));
            painter.drawImage(QPointF(placed(column, width, logo.width(), margin), placed(row, height, logo.height(), margin)),
                              logo);
            painter.setOpacity(1);
            logoOffset = margin * 0.5 + logo.height();
            drewSomething = true;
        }
    }

    const QString line = trimmedSpaces(text);
    const double fontSize = shorter * watermark.textSize / 100;
    if (!line.isEmpty() && fontSize > 0 && std::isfinite(fontSize)) {
        QFont font(watermark.fontName);
        // A family that is not installed ("Helvetica Neue" on most desktops) falls back to
        // the nearest sans, not to the desktop's default face.
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(std::max(1, int(std::lround(fontSize))));
        const QRectF bounds = QFontMetricsF(font).tightBoundingRect(line);
        double x = placed(column, width, bounds.width(), margin);
        double y = placed(row, height, bounds.height(), margin);
        // The text steps away from the logo: down under it in the top row, up above it elsewhere.
        y += row == 0 ? logoOffset : -logoOffset;
        const QPointF origin(x - bounds.left(), y - bounds.top());
        const double opacity = std::clamp(watermark.textOpacity, 0.0, 1.0);
        const QColor ink = watermark.textWhite ? Qt::white : Qt::black;
        const QColor shade = watermark.textWhite ? Qt::black : Qt::white;

        painter.setOpacity(opacity * 0.5);
        drawShadow(painter, line, font, origin, bounds, fontSize * 0.15, shade);
        painter.setOpacity(opacity);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(origin, line);
        drewSomething = true;
    }
    painter.end();
    if (!drewSomething)
        return picture;
    QImage result = surface.convertToFormat(picture.format());
    result.setColorSpace(picture.colorSpace());
    return result;
}

} // namespace Exporter
