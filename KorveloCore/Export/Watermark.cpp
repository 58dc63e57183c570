/*
 * Names the nine watermark places and turns a watermark into JSON and back. toJson and fromJson
 * must agree on keys and types, since fromJson refuses the whole object over one missing or
 * mistyped required key. Apart from the position, numbers are not checked for range: sizes,
 * opacities and the margin come back as they were stored.
 */
#include "KorveloCore/Export/Watermark.h"

#include <QStringList>

#include <cmath>

QString Watermark::label(Position position)
{
    // In the order of Position's raw values, which serve as the index; reordering one without the
    // other would mislabel places.
    static const QStringList labels{
        QStringLiteral("Top left"),    QStringLiteral("Top"),    QStringLiteral("Top right"),
        QStringLiteral("Left"),        QStringLiteral("Centre"), QStringLiteral("Right"),
        QStringLiteral("Bottom left"), QStringLiteral("Bottom"), QStringLiteral("Bottom right"),
    };
    // A value outside the list gives an empty text rather than a failed lookup.
    return labels.value(int(position));
}

QJsonObject Watermark::toJson() const
{
    // The position is stored as its raw number, so renumbering the enum would move the watermarks
    // already saved.
    QJsonObject object{
        {QStringLiteral("text"), text},
        {QStringLiteral("fontName"), fontName},
        {QStringLiteral("textSize"), textSize},
        {QStringLiteral("textOpacity"), textOpacity},
        {QStringLiteral("textWhite"), textWhite},
        {QStringLiteral("logoSize"), logoSize},
        {QStringLiteral("logoOpacity"), logoOpacity},
        {QStringLiteral("position"), int(position)},
        {QStringLiteral("margin"), margin},
    };
    // Left out when there is no logo, which fromJson reads back as none.
    if (logoPath)
        object.insert(QStringLiteral("logoPath"), *logoPath);
    return object;
}

std::optional<Watermark> Watermark::fromJson(const QJsonObject &object)
{
    const auto number = [&](const char *key) -> std::optional<double> {
        const QJsonValue value = object.value(QLatin1String(key));
        return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
    };
    const QJsonValue text = object.value(QStringLiteral("text"));
    const QJsonValue fontName = object.value(QStringLiteral("fontName"));
    const QJsonValue textWhite = object.value(QStringLiteral("textWhite"));
    const QJsonValue logoPath = object.value(QStringLiteral("logoPath"));
    const std::optional<double> textSize = number("textSize");
    const std::optional<double> textOpacity = number("textOpacity");
    const std::optional<double> logoSize = number("logoSize");
    const std::optional<double> logoOpacity = number("logoOpacity");
    const std::optional<double> position = number("position");
    const std::optional<double> margin = number("margin");
    if (!text.isString() || !fontName.isString() || !textWhite.isBool() || !textSize || !textOpacity || !logoSize
        || !logoOpacity || !position || !margin)
        return std::nullopt;
    // Checked before the cast, which would otherwise cut 4.5 down to 4 and let 9 become a Position
    // with no name. 4 passes as Centre; NaN differs from itself and is refused.
    if (*position != std::floor(*position) || *position < 0 || *position > 8)
        return std::nullopt;
    // An absent key and a null both mean no logo; another type, such as a number, refuses the
    // whole watermark.
    if (!logoPath.isUndefined() && !logoPath.isNull() && !logoPath.isString())
        return std::nullopt;
    Watermark watermark;
    watermark.text = text.toString();
    watermark.fontName = fontName.toString();
    watermark.textSize = *textSize;
    watermark.textOpacity = *textOpacity;
    watermark.textWhite = textWhite.toBool();
    if (logoPath.isString())
        watermark.logoPath = logoPath.toString();
    watermark.logoSize = *logoSize;
    watermark.logoOpacity = *logoOpacity;
    watermark.position = Position(int(*position));
    watermark.margin = *margin;
    return watermark;
}
