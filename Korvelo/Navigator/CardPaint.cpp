/*
 * Builds the fonts, colours and text labels of hand-drawn cards as plain functions that keep no
 * state between calls.
 */
#include "Korvelo/Navigator/CardPaint.h"

#include <QLabel>

namespace CardPaint {

QFont systemFont(double points, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(qRound(points));
    font.setWeight(weight);
    return font;
}

QColor white(double level, double alpha)
{
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}

QColor blend(const QColor &colour, const QColor &target, double fraction)
{
    // From 0.2 toward 1.0 at a fraction of 0.25 this gives 0.2 + 0.8 * 0.25 = 0.4. Alpha stays
    // that of `colour`, whatever the target's is.
    const auto mix = [fraction](double from, double to) { return float(from + (to - from) * fraction); };
    return QColor::fromRgbF(mix(colour.redF(), target.redF()), mix(colour.greenF(), target.greenF()),
                            mix(colour.blueF(), target.blueF()), colour.alphaF());
}

QLabel *label(const QString &text, const QFont &font, const QColor &colour, QWidget *row)
{
    auto *made = new QLabel(text, row);
    made->setFont(font);
    made->setAccessibleName(text);
    made->setProperty("fullText", text);
    // palette() gives a copy to change, so it must be set back on the label.
    QPalette palette = made->palette();
    palette.setColor(QPalette::WindowText, colour);
    made->setPalette(palette);
    return made;
}

} // namespace CardPaint
