/*
 * Works out which part of a picture an output size of fixed shape shows, and keeps the user's list
 * of such sizes in the settings as JSON. Reading is strict for each entry but always ends in a
 * list: saved falls back to standard, and current searches what saved returns. Placements are
 * stored as they were set, and only frame brings them into range.
 */
#include "KorveloCore/Export/SocialSize.h"

#include "KorveloCore/Support/UnicodeText.h"
#include "Platform/Settings/Defaults.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace {

// JSON numbers arrive as doubles: 1080.0 passes, 1080.5 and a text do not. The limit stays just
// under 2^53, up to which a double holds each whole number exactly, so the cast loses nothing.
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) || std::fabs(number) > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

} // namespace

QJsonObject FramePlacement::toJson() const
{
    return {{QStringLiteral("x"), x}, {QStringLiteral("y"), y}, {QStringLiteral("zoom"), zoom}};
}

std::optional<FramePlacement> FramePlacement::fromJson(const QJsonObject &object)
{
    const QJsonValue x = object.value(QStringLiteral("x"));
    const QJsonValue y = object.value(QStringLiteral("y"));
    const QJsonValue zoom = object.value(QStringLiteral("zoom"));
    // A missing key reads as undefined, which is not a number, so it is refused here too.
    if (!x.isDouble() || !y.isDouble() || !zoom.isDouble())
        return std::nullopt;
    return FramePlacement{x.toDouble(), y.toDouble(), zoom.toDouble()};
}

double SocialSize::ratio() const
{
    // Raising each side to at least 1 keeps a zero or negative size from dividing by zero or
    // giving a negative shape.
    return double(std::max<qint64>(width, 1)) / double(std::max<qint64>(height, 1));
}

QString SocialSize::label() const
{
    return name + QStringLiteral(" (") + QString::number(width) + QStringLiteral(" × ") + QString::number(height)
        + QLatin1Char(')');
}

bool SocialSize::isUsable() const
{
    return width > 0 && height > 0 && !UnicodeText::trimBlanks(name).isEmpty();
}

QRectF SocialSize::frame(const QSizeF &picture, const FramePlacement &placement) const
{
    const double w = picture.width();
    const double h = picture.height();
    // Written as "not above 0" so a NaN side also gives the empty frame.
    if (!(w > 0) || !(h > 0))
        return {};
    const double r = ratio();
    // A 6000 × 4000 picture (1.5) with 1080 × 1350 (0.8) is the wider one: the frame takes the
    // full height, 4000, and 4000 × 0.8 = 3200 across. Zoom 2 makes it 1600 × 2000, and a centred
    // placement puts it at 0.5 × 4400 = 2200 and 0.5 × 2000 = 1000.
    const bool pictureWider = r < w / h;
    const double fullWidth = pictureWider ? h * r : w;
    const double fullHeight = pictureWider ? h : w / r;
    // A zoom that is NaN or below 1 fails both comparisons and becomes 1, so the frame never
    // outgrows the picture.
    const double zoom = placement.zoom > FramePlacement::maxZoom ? FramePlacement::maxZoom
        : placement.zoom > 1                                     ? placement.zoom
                                                                 : 1.0;
    const double frameWidth = fullWidth / zoom;
    const double frameHeight = fullHeight / zoom;
    // Clamps to 0 to 1, with NaN going to 0, so the frame stays inside the picture.
    const auto unit = [](double v) { return v > 1 ? 1.0 : v > 0 ? v : 0.0; };
    return {unit(placement.x) * (w - frameWidth), unit(placement.y) * (h - frameHeight), frameWidth, frameHeight};
}

QJsonObject SocialSize::toJson() const
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("width"), width}, {QStringLiteral("height"), height}};
}

std::optional<SocialSize> SocialSize::fromJson(const QJsonObject &object)
{
    const QJsonValue name = object.value(QStringLiteral("name"));
    const std::optional<qint64> width = wholeNumber(object.value(QStringLiteral("width")));
    const std::optional<qint64> height = wholeNumber(object.value(QStringLiteral("height")));
    if (!name.isString() || !width || !height)
        return std::nullopt;
    return SocialSize{name.toString(), *width, *height};
}

const QList<SocialSize> &SocialSize::standard()
{
    static const QList<SocialSize> sizes{
        {QStringLiteral("Instagram Feed 4:5"), 1080, 1350},
        {QStringLiteral("Instagram Feed 3:4"), 1080, 1440},
        {QStringLiteral("Instagram Square"), 1080, 1080},
        {QStringLiteral("Instagram Story / Reels 9:16"), 1080, 1920},
    };
    return sizes;
}

QList<SocialSize> SocialSize::saved()
{
    const std::optional<QByteArray> data = Defaults::standard().dataValue(defaultsKey);
    if (!data)
        return standard();
    // Bytes that don't parse give a null document, which is no array and so leads to the standard
    // list.
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isArray())
        return standard();
    QList<SocialSize> sizes;
    for (const QJsonValue &entry : document.array()) {
        const std::optional<SocialSize> size = entry.isObject() ? fromJson(entry.toObject()) : std::nullopt;
        // One unreadable entry makes the whole stored list unreadable, as a strict decode would.
        if (!size)
            return standard();
        // An entry that reads well but has a blank name or a side of 0 is dropped alone, without
        // costing the rest of the list.
        if (size->isUsable())
            sizes.append(*size);
    }
    // Saving an empty list therefore brings the standard sizes back on the next read.
    return sizes.isEmpty() ? standard() : sizes;
}

void SocialSize::setSaved(const QList<SocialSize> &sizes)
{
    QJsonArray array;
    for (const SocialSize &size : sizes)
        array.append(size.toJson());
    Defaults::standard().setValue(defaultsKey, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

std::optional<SocialSize> SocialSize::current(const QString &name)
{
    // Reads the settings afresh on each call. The name must match exactly, and the first of two
    // equal names wins.
    for (const SocialSize &size : saved())
        if (size.name == name)
            return size;
    return std::nullopt;
}
