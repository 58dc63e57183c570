/*
 * Reads and writes the sheet's adjustable colours and spacing, falling back to a standard where
 * the settings hold nothing. Colours pass from hex() through a cache, while the frame and gap are
 * read each time. The writers change the settings first, then drop cached colours and post the
 * notification last, so a listener that reads at once gets the new look.
 */
#include "Korvelo/ContactSheet/Grid/SheetLook.h"

#include "Korvelo/ContactSheet/Grid/LookSettings.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QString prefix = QStringLiteral("sheetLook.");
const QString frameKey = QStringLiteral("sheetLook.frame");
const QString gapKey = QStringLiteral("sheetLook.gap");

// Gives nothing for a key that names no shade, so each caller picks its own fallback: hex() a
// grey, isStandardShade() a number no shade has.
std::optional<int> standardValue(const QString &key)
{
    for (const SheetLook::Shade &shade : SheetLook::shades()) {
        if (shade.key == key)
            return shade.standard;
    }
    return std::nullopt;
}

// Cells ask for these colours on every paint, so they are kept. A value written to the
// settings by any path (a settings file edited while running, a test) drops its entry too,
// so that a stale colour is never painted.
QHash<QString, QColor> &colorCache()
{
    static QHash<QString, QColor> cache;
    // The static's initialiser connects once, on the first call. The application object is the
    // connection's context, so it must exist by then.
    static const bool watching = [] {
        QObject::connect(&Defaults::standard(), &Defaults::changed, QCoreApplication::instance(), [](const QString &key) {
            // "sheetLook.card" drops the entry "card", since the cache is keyed without the
            // prefix.
            if (key.startsWith(prefix))
                cache.remove(key.mid(prefix.size()));
        });
        return true;
    }();
    Q_UNUSED(watching);
    return cache;
}

} // namespace

namespace SheetLook {

const QList<Shade> &shades()
{
    static const QList<Shade> list = {
        {QStringLiteral("card"), QStringLiteral("Frame"), 0x6A6A6A},
        {QStringLiteral("selected"), QStringLiteral("Selected frame"), 0xF7FBC3},
        {QStringLiteral("label"), QStringLiteral("Text panel"), 0x818181},
        {QStringLiteral("text"), QStringLiteral("Text"), 0xEDEDED},
        {QStringLiteral("sheet"), QStringLiteral("Background"), 0x474747},
    };
    return list;
}

qint64 hex(const QString &key)
{
    if (const auto stored = LookSettings::integer(prefix + key))
        return *stored;
    return standardValue(key).value_or(0x808080);
}

QColor color(const QString &key)
{
    QHash<QString, QColor> &cache = colorCache();
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    // Masking comes before the opaque alpha is set, so stray high bits cannot reach it: a stored
    // 0x126A6A6A still gives 0xFF6A6A6A.
    const QColor result = QColor::fromRgb(QRgb(0xFF000000u | unsigned(hex(key) & 0xFFFFFF)));
    cache.insert(key, result);
    return result;
}

bool isStandardShade(const QString &key)
{
    // Compares the whole stored number, not the colour it paints: 0x126A6A6A under "card" paints
    // as the standard but does not count as it.
    return hex(key) == standardValue(key).value_or(-1);
}

double frame()
{
    // The limits apply on reading and the stored number stays as it is: 40 reads as 24, 0 as 2.
    return std::clamp(LookSettings::number(frameKey).value_or(8), 2.0, 24.0);
}

double gap()
{
    return std::clamp(LookSettings::number(gapKey).value_or(6), 0.0, 24.0);
}

void set(const QString &key, qint64 value)
{
    Defaults::standard().setValue(prefix + key, qint64(value & 0xFFFFFF));
    colorCache().remove(key);
    Notifications::center().post(changed);
}

bool isStandard()
{
    if (frame() != 8 || gap() != 6)
        return false;
    return std::all_of(shades().cbegin(), shades().cend(),
                       [](const Shade &shade) { return hex(shade.key) == shade.standard; });
}

void reset()
{
    // Removing a key is enough to restore its standard, as the readers fall back to it when
    // nothing is stored.
    for (const Shade &shade : shades())
        Defaults::standard().remove(prefix + shade.key);
    Defaults::standard().remove(frameKey);
    Defaults::standard().remove(gapKey);
    colorCache().clear();
    Notifications::center().post(changed);
}

int hexFrom(const QColor &colour)
{
    const QColor rgb = colour.isValid() ? colour.toRgb() : QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    // The clamp keeps each channel within one byte, so that it cannot carry into its neighbour
    // when packed. A channel of 0.5 comes to 127.5 and rounds to 128, which is 0x80.
    const auto channel = [](float value) { return std::clamp(int(std::lround(double(value) * 255)), 0, 255); };
    return channel(rgb.redF()) * 65536 + channel(rgb.greenF()) * 256 + channel(rgb.blueF());
}

} // namespace SheetLook
