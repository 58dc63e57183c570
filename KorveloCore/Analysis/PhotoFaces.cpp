/*
 * Converts the record of an analysed photo to and from JSON and checks its numbers. Both
 * directions use the same keys, and reading is all or nothing: one bad face or text line rejects
 * the whole record. Text that was never read is left out when writing and comes back absent, while
 * an empty array comes back as read but empty.
 */
#include "KorveloCore/Analysis/PhotoFaces.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace {

// An integer stored as a JSON number; none for text, fractions or numbers beyond 64 bits.
std::optional<qint64> integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger returns this default for a fraction or a number out of range. The smallest 64-bit
    // value therefore cannot be told apart from a failure and is read as none too.
    constexpr qint64 unset = std::numeric_limits<qint64>::min();
    const qint64 number = value.toInteger(unset);
    if (number == unset)
        return std::nullopt;
    return number;
}

} // namespace

QJsonObject PhotoFaces::toJson() const
{
    QJsonArray faceArray;
    for (const StoredFace &face : faces)
        faceArray.append(face.toJson());
    QJsonObject object{{QStringLiteral("path"), path},
                       {QStringLiteral("size"), size},
                       {QStringLiteral("modified"), modified},
                       {QStringLiteral("width"), width},
                       {QStringLiteral("height"), height},
                       {QStringLiteral("faces"), faceArray}};
    if (text) {
        QJsonArray lines;
        for (const StoredText &line : *text)
            lines.append(line.toJson());
        object.insert(QStringLiteral("text"), lines);
    }
    return object;
}

std::optional<PhotoFaces> PhotoFaces::fromJson(const QJsonObject &object)
{
    const QJsonValue path = object.value(QLatin1String("path"));
    const QJsonValue modified = object.value(QLatin1String("modified"));
    const QJsonValue faces = object.value(QLatin1String("faces"));
    const auto size = integer(object.value(QLatin1String("size")));
    const auto width = integer(object.value(QLatin1String("width")));
    const auto height = integer(object.value(QLatin1String("height")));
    // Must come before the record is built, which dereferences the three optionals.
    if (!path.isString() || !modified.isDouble() || !faces.isArray() || !size || !width || !height)
        return std::nullopt;
    PhotoFaces record{path.toString(), *size, modified.toDouble(), int(*width), int(*height), {}, std::nullopt};
    for (const QJsonValue &value : faces.toArray()) {
        auto face = StoredFace::fromJson(value.toObject());
        // toObject() turns any other value into an empty object, so the type is checked as well as
        // the result.
        if (!value.isObject() || !face)
            return std::nullopt;
        record.faces << std::move(*face);
    }
    const QJsonValue text = object.value(QLatin1String("text"));
    if (text.isArray()) {
        // Set before the loop, so an empty array still gives a present list.
        record.text.emplace();
        for (const QJsonValue &value : text.toArray()) {
            auto line = StoredText::fromJson(value.toObject());
            if (!value.isObject() || !line)
                return std::nullopt;
            *record.text << std::move(*line);
        }
    } else if (!text.isUndefined() && !text.isNull()) {
        // A string or number here rejects the record; a missing key or null means the text has not
        // been read.
        return std::nullopt;
    }
    return record;
}

// The integer fields are not checked, since only floating-point numbers can be infinite or NaN.
bool PhotoFaces::isFinite() const
{
    const auto finiteLine = [](const StoredText &line) {
        return std::isfinite(line.c) && std::all_of(line.b.begin(), line.b.end(), [](float value) { return std::isfinite(value); });
    };
    return std::isfinite(modified)
           && std::all_of(faces.begin(), faces.end(), [](const StoredFace &face) { return face.isFinite(); })
           && (!text || std::all_of(text->begin(), text->end(), finiteLine));
}
