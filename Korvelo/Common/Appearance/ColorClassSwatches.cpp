/*
 * Keeps the eight class colours in memory and in Defaults. stored() loads the list on first use,
 * and swatch() and swatches() read from it; setSwatches() changes the setting, loads the list
 * again and then posts the change. Colours are saved as six-digit hex texts, written by hex() and
 * read by hexNumber() and fromNumber(). An entry that can't be read falls back to the default of
 * its own place.
 */
#include "Korvelo/Common/Appearance/ColorClassSwatches.h"

#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QString key = QStringLiteral("colorClassColors");

// Uses the low 24 bits and ignores those above: 0xFF8000 becomes 255, 128, 0.
QColor fromNumber(qint64 number)
{
    return QColor(int((number >> 16) & 255), int((number >> 8) & 255), int(number & 255));
}

// Gives nothing for an entry that isn't text, for a stray character, or for a number too large for
// 64 bits, which toLongLong() reports through ok.
std::optional<qint64> hexNumber(const QVariant &entry)
{
    if (entry.typeId() != QMetaType::QString)
        return std::nullopt;
    // toLongLong() alone would also take a "0x" prefix and surrounding blanks.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9A-Fa-f]+$"));
    const QString text = entry.toString();
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok, 16);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// The list is made during the first call, so loadSwatches() must not call back into stored().
QList<QColor> &stored()
{
    static QList<QColor> swatches = ColorClassSwatches::loadSwatches();
    return swatches;
}

} // namespace

namespace ColorClassSwatches {

const QList<Choice> &choices()
{
    static const QList<Choice> list = [] {
        const QStringList names = {QStringLiteral("Red"),    QStringLiteral("Yellow"), QStringLiteral("Green"),
                                   QStringLiteral("Blue"),   QStringLiteral("Purple"), QStringLiteral("Cyan"),
                                   QStringLiteral("Brown"),  QStringLiteral("Grey")};
        QList<Choice> made;
        // Names and defaults are paired by index, so both have to stay in the same order.
        for (int index = 0; index < 8; ++index)
            made.append({names.at(index), defaultHex[size_t(index)]});
        return made;
    }();
    return list;
}

// Compares exact RGB values: a shade one step off matches none, and transparency is ignored. The
// index counts from 0, while classes count from 1.
std::optional<int> choiceOf(const QColor &color)
{
    const int number = hex(color).toInt(nullptr, 16);
    for (int index = 0; index < choices().size(); ++index) {
        if (choices().at(index).rgb == number)
            return index;
    }
    return std::nullopt;
}

const QList<QColor> &swatches()
{
    return stored();
}

std::optional<QColor> swatch(int colorClass)
{
    if (colorClass < 1 || colorClass > 8)
        return std::nullopt;
    return stored().at(colorClass - 1);
}

// Gives eight colours whatever is stored: a short list is filled up with defaults, and entries
// past the eighth are ignored.
QList<QColor> loadSwatches()
{
    const QVariantList entries = Defaults::standard().arrayValue(key).value_or(QVariantList());
    QList<QColor> result;
    for (int index = 0; index < 8; ++index) {
        const std::optional<qint64> number = index < entries.size() ? hexNumber(entries.at(index)) : std::nullopt;
        result.append(fromNumber(number.value_or(defaultHex[size_t(index)])));
    }
    return result;
}

void setSwatches(const std::optional<QList<QColor>> &colors)
{
    if (colors) {
        QStringList texts;
        for (const QColor &color : *colors)
            texts.append(hex(color));
        Defaults::standard().setValue(key, texts);
    } else {
        Defaults::standard().remove(key);
    }
    // Read back from the setting rather than copied from `colors`, so a short list is filled up
    // here too. It comes before the post, so listeners that ask for a swatch get the new one.
    stored() = loadSwatches();
    Notifications::center().post(changed);
}

// Each channel is rounded: half green is 127.5 and becomes 128, so with full red the text is
// "FF8000". Leading zeros keep it at six digits.
QString hex(const QColor &color)
{
    const QColor rgb = color.toRgb();
    const int number = qRound(rgb.redF() * 255) * 65536 + qRound(rgb.greenF() * 255) * 256 + qRound(rgb.blueF() * 255);
    return QString::asprintf("%06X", number);
}

QImage swatchImage(int rgb, QSize size, qreal ratio)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    // Has to come before the painter is made, which takes its scale from the image: 16 points at
    // ratio 2 are 32 pixels, still drawn in points.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 3, 3);
    painter.fillPath(path, fromNumber(rgb));
    return image;
}

// The names are in lower case, so a name has to be lowered before it is looked up.
const QSet<QString> &lightroomNames()
{
    static const QSet<QString> names = {QStringLiteral("red"), QStringLiteral("yellow"), QStringLiteral("green"),
                                        QStringLiteral("blue"), QStringLiteral("purple")};
    return names;
}

} // namespace ColorClassSwatches
