#include "Korvelo/ContactSheet/Grid/SheetLook.h"

#include "Platform/Defaults.h"

#include <QCoreApplication>
#include <QHash>

#include <cmath>
#include <optional>

namespace {

const QString prefix = QStringLiteral("sheetLook.");

std::optional<int> standardValue(const QString &name)
{
    static const QHash<QString, int> standards = {
        {QStringLiteral("card"), 0x6A6A6A},  {QStringLiteral("selected"), 0xF7FBC3},
        {QStringLiteral("label"), 0x818181}, {QStringLiteral("text"), 0xEDEDED},
        {QStringLiteral("sheet"), 0x474747},
    };
    const auto found = standards.find(name);
    return found == standards.end() ? std::nullopt : std::optional<int>(*found);
}

int currentValue(const QString &name)
{
    if (const auto stored = Defaults::standard().integerValue(prefix + name))
        return int(*stored & 0xFFFFFF);
    return standardValue(name).value_or(0);
}

// Cells ask for these colours on every paint, so they are kept; a change of the stored
// value drops the entry so that the next paint reads it again.
QHash<QString, QColor> &colorCache()
{
    static QHash<QString, QColor> cache;
    static const bool watching = [] {
        QObject::connect(&Defaults::standard(), &Defaults::changed, QCoreApplication::instance(), [](const QString &key) {
            if (key.startsWith(prefix))
                cache.remove(key.mid(prefix.size()));
        });
        return true;
    }();
    Q_UNUSED(watching);
    return cache;
}

double number(const QString &key, double fallback, double low, double high)
{
    const std::optional<double> stored = Defaults::standard().doubleValue(key);
    if (!stored || !std::isfinite(*stored))
        return fallback;
    return std::clamp(*stored, low, high);
}

} // namespace

namespace SheetLook {

QColor color(const QString &name)
{
    QHash<QString, QColor> &cache = colorCache();
    const auto found = cache.constFind(name);
    if (found != cache.constEnd())
        return *found;
    const QColor result = QColor::fromRgb(QRgb(0xFF000000u | unsigned(currentValue(name))));
    cache.insert(name, result);
    return result;
}

bool isStandardShade(const QString &name)
{
    const std::optional<int> standard = standardValue(name);
    return standard && *standard == currentValue(name);
}

double frame()
{
    return number(prefix + QStringLiteral("frame"), 8, 2, 24);
}

double gap()
{
    return number(prefix + QStringLiteral("gap"), 6, 0, 24);
}

} // namespace SheetLook
