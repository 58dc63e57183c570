#include "Korvelo/ContactSheet/Grid/Finish.h"

#include "Korvelo/ContactSheet/Grid/BarBackdrop.h"
#include "Korvelo/ContactSheet/Grid/SheetLook.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"

#include <QHash>
#include <QWidget>

#include <cmath>
#include <utility>

namespace {

constexpr double mixFraction = 0.5;

// Cells mix the same few colours on every paint; set() empties it, as a switch of the
// look changes every answer.
QHash<std::pair<quint64, int>, QColor> &mixCache()
{
    static QHash<std::pair<quint64, int>, QColor> cache;
    return cache;
}

// The sRGB transfer function of IEC 61966-2-1, both ways.
double toLinear(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double toEncoded(double value)
{
    return value <= 0.0031308 ? value * 12.92 : 1.055 * std::pow(value, 1 / 2.4) - 0.055;
}

double mixed(double source, double target)
{
    const double linear = toLinear(source);
    return std::clamp(toEncoded(linear + mixFraction * (toLinear(target) - linear)), 0.0, 1.0);
}

QColor blended(const QColor &colour, const QColor &target, double fraction)
{
    const auto mix = [fraction](double a, double b) { return a + fraction * (b - a); };
    return QColor::fromRgbF(float(mix(colour.redF(), target.redF())), float(mix(colour.greenF(), target.greenF())),
                            float(mix(colour.blueF(), target.blueF())), float(mix(colour.alphaF(), target.alphaF())));
}

} // namespace

namespace Finish {

bool on()
{
    const QVariant stored = Defaults::standard().value(QStringLiteral("newLook"));
    return !stored.isValid() || stored.toBool();
}

void set(bool on)
{
    Defaults::standard().setValue(QStringLiteral("newLook"), on);
    mixCache().clear();
    Notifications::center().post(changed);
    Notifications::center().post(SheetLook::changed);
}

QColor toward(const QColor &colour, int hex)
{
    if (!on())
        return colour;
    const QColor source = colour.toRgb();
    const std::pair<quint64, int> key(source.rgba64(), hex);
    QHash<std::pair<quint64, int>, QColor> &cache = mixCache();
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    const double red = ((hex >> 16) & 255) / 255.0;
    const double green = ((hex >> 8) & 255) / 255.0;
    const double blue = (hex & 255) / 255.0;
    const QColor result = QColor::fromRgbF(float(mixed(source.redF(), red)), float(mixed(source.greenF(), green)),
                                           float(mixed(source.blueF(), blue)), 1.0f);
    cache.insert(key, result);
    return result;
}

QColor shade(const QColor &colour, double amount)
{
    const QColor source = colour.toRgb();
    const double fraction = on() ? amount * 0.5 : 0;
    if (fraction == 0)
        return source;
    return blended(source, fraction > 0 ? QColor(Qt::white) : QColor(Qt::black), std::min(std::abs(fraction), 1.0));
}

void paintBar(QWidget *bar, std::function<QColor()> base, double sheen, bool bottomLine)
{
    for (BarBackdrop *old : bar->findChildren<BarBackdrop *>(Qt::FindDirectChildrenOnly))
        delete old;
    auto *backdrop = new BarBackdrop(bar);
    backdrop->setBase(std::move(base));
    backdrop->setSheen(sheen);
    backdrop->setBottomLine(bottomLine);
    backdrop->lower();
    backdrop->show();
}

void follow(QObject *object, std::function<void()> body)
{
    Notifications::center().observe(
        changed, object, [body = std::move(body)](const Notification &) { body(); },
        Notifications::Delivery::MainThread);
}

} // namespace Finish
