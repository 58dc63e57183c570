#include "Korvelo/Common/Appearance/ReadableTone.h"

#include <algorithm>
#include <cmath>

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double leastContrast(const QColor &colour, const QList<QColor> &backgrounds)
{
    double least = 21;
    for (const QColor &background : backgrounds)
        least = std::min(least, ReadableTone::contrast(colour, background));
    return least;
}

// Whole channel values, as the colour is written out ("#rrggbb") and painted.
QColor mixed(const QColor &from, const QColor &to, double share)
{
    const auto channel = [share](int a, int b) { return int(std::lround(a + (b - a) * share)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

} // namespace

namespace ReadableTone {

double contrast(const QColor &one, const QColor &other)
{
    const double a = luminance(one), b = luminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor over(const QColor &top, const QColor &below)
{
    const QColor opaque = top.toRgb();
    return mixed(below.toRgb(), QColor(opaque.red(), opaque.green(), opaque.blue()), opaque.alphaF());
}

// Moved in small steps rather than solved for: each step's colour is rounded to whole
// channel values, and the rounded colour is what is measured.
QColor readable(const QColor &wanted, const QList<QColor> &backgrounds, double ratio)
{
    if (backgrounds.isEmpty())
        return wanted;
    const QColor start = over(wanted, backgrounds.constFirst());
    const bool dark = luminance(backgrounds.constFirst()) < 0.18;
    const QColor end = dark ? QColor(Qt::white) : QColor(Qt::black);
    for (int step = 0; step <= 50; ++step) {
        const QColor candidate = mixed(start, end, step / 50.0);
        if (leastContrast(candidate, backgrounds) >= ratio)
            return candidate;
    }
    return end;
}

} // namespace ReadableTone
