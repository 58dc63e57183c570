/*
 * Turns a frame's measurements into JSON and back, and picks the faces worth judging. Reading goes
 * through small helpers that check one member each and end in fail(), which throws, so fromJson()
 * returns a whole record or none. The names and the box layout written by the two toJson() methods
 * are the ones fromJson() and faceFrom() look up, so both sides must change together.
 */
#include "KorveloCore/Analysis/FrameAnalysis.h"

#include "KorveloCore/Analysis/StoredDate.h"

#include <QJsonArray>

#include <algorithm>

namespace {

// A share of the picture's area, not of a side: a box of 0.1 by 0.05 has 0.005 and is kept, one of
// 0.05 by 0.05 has 0.0025 and is dropped.
constexpr double smallestMainFace = 0.004;
constexpr int mostMainFaces = 6;

// Marked as not returning, so callers can use the value they checked straight after the call
// without a branch of their own.
[[noreturn]] void fail(const QString &member)
{
    throw FrameAnalysis::DecodeError(QStringLiteral("The frame analysis has no readable \"%1\".").arg(member));
}

QJsonValue required(const QJsonObject &object, const QString &member)
{
    // A missing member reads as undefined and a written null as null; both count as absent here.
    const QJsonValue value = object.value(member);
    if (value.isUndefined() || value.isNull())
        fail(member);
    return value;
}

double number(const QJsonObject &object, const QString &member)
{
    const QJsonValue value = required(object, member);
    if (!value.isDouble())
        fail(member);
    return value.toDouble();
}

// Optional members: missing or null is absent, anything else must be of its kind.
std::optional<QJsonValue> optional(const QJsonObject &object, const QString &member)
{
    const QJsonValue value = object.value(member);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

// Reads the nested form [[x, y], [width, height]], so [[0.1, 0.2], [0.3, 0.4]] is a box at 0.1,
// 0.2 that is 0.3 wide and 0.4 high. Any departure is reported as "box", whichever part is wrong.
QRectF boxFrom(const QJsonValue &value)
{
    const QJsonArray parts = value.toArray();
    // The size is tested before the parts are indexed, and toArray() gives an empty array for any
    // other kind, so parts[0] and parts[1] exist when reached.
    if (!value.isArray() || parts.size() != 2 || !parts[0].isArray() || !parts[1].isArray())
        fail(QStringLiteral("box"));
    const QJsonArray origin = parts[0].toArray();
    const QJsonArray size = parts[1].toArray();
    if (origin.size() != 2 || size.size() != 2)
        fail(QStringLiteral("box"));
    for (const QJsonValue &coordinate : {origin[0], origin[1], size[0], size[1]}) {
        if (!coordinate.isDouble())
            fail(QStringLiteral("box"));
    }
    return {origin[0].toDouble(), origin[1].toDouble(), size[0].toDouble(), size[1].toDouble()};
}

// An error inside a face names the inner member, such as "quality", without telling which face it
// was; "faces" is reported only when the element is no object.
FrameAnalysis::Face faceFrom(const QJsonValue &value)
{
    if (!value.isObject())
        fail(QStringLiteral("faces"));
    const QJsonObject object = value.toObject();
    FrameAnalysis::Face face;
    face.box = boxFrom(required(object, QStringLiteral("box")));
    face.quality = float(number(object, QStringLiteral("quality")));
    if (const auto openness = optional(object, QStringLiteral("eyeOpenness"))) {
        if (!openness->isDouble())
            fail(QStringLiteral("eyeOpenness"));
        face.eyeOpenness = float(openness->toDouble());
    }
    face.sharpness = number(object, QStringLiteral("sharpness"));
    return face;
}

} // namespace

QJsonObject FrameAnalysis::Face::toJson() const
{
    QJsonObject object{{QStringLiteral("box"), QJsonArray{QJsonArray{box.x(), box.y()}, QJsonArray{box.width(), box.height()}}},
                       {QStringLiteral("quality"), double(quality)},
                       {QStringLiteral("sharpness"), sharpness}};
    // Left out rather than written as a number, so that an unmeasured face does not read back as
    // one with closed eyes at 0.
    if (eyeOpenness)
        object.insert(QStringLiteral("eyeOpenness"), double(*eyeOpenness));
    return object;
}

// Filters first, then sorts, then cuts. Areas 0.01, 0.002, 0.05 and 0.01 give 0.05 followed by the
// two of 0.01 in their found order, which the stable sort preserves.
QList<FrameAnalysis::Face> FrameAnalysis::mainFaces() const
{
    QList<Face> main;
    std::copy_if(faces.begin(), faces.end(), std::back_inserter(main), [](const Face &face) { return face.area() >= smallestMainFace; });
    std::stable_sort(main.begin(), main.end(), [](const Face &first, const Face &second) { return first.area() > second.area(); });
    // Needed because resize() would also lengthen a shorter list, padding it with default faces of
    // no area.
    if (main.size() > mostMainFaces)
        main.resize(mostMainFaces);
    return main;
}

QJsonObject FrameAnalysis::toJson() const
{
    QJsonArray faceList;
    for (const Face &face : faces)
        faceList.append(face.toJson());
    QJsonObject object{{QStringLiteral("captureDate"), StoredDate::seconds(captureDate)},
                       {QStringLiteral("faces"), faceList},
                       {QStringLiteral("aesthetics"), double(aesthetics)},
                       {QStringLiteral("isUtility"), isUtility},
                       {QStringLiteral("highlightsClipped"), highlightsClipped},
                       {QStringLiteral("shadowsClipped"), shadowsClipped},
                       {QStringLiteral("meanLuma"), meanLuma},
                       {QStringLiteral("frameSharpness"), frameSharpness}};
    if (featurePrint)
        object.insert(QStringLiteral("featurePrint"), QString::fromLatin1(featurePrint->toBase64()));
    return object;
}

FrameAnalysis FrameAnalysis::fromJson(const QJsonObject &object)
{
    FrameAnalysis record;
    record.captureDate = StoredDate::fromSeconds(number(object, QStringLiteral("captureDate")));
    if (const auto print = optional(object, QStringLiteral("featurePrint"))) {
        const auto bytes = QByteArray::fromBase64Encoding(print->toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // The kind must be tested too: toString() gives an empty string for a number, and that
        // decodes without an error to an empty print.
        if (!print->isString() || !bytes)
            fail(QStringLiteral("featurePrint"));
        record.featurePrint = *bytes;
    }
    const QJsonValue faceList = required(object, QStringLiteral("faces"));
    if (!faceList.isArray())
        fail(QStringLiteral("faces"));
    for (const QJsonValue &face : faceList.toArray())
        record.faces.append(faceFrom(face));
    record.aesthetics = float(number(object, QStringLiteral("aesthetics")));
    const QJsonValue utility = required(object, QStringLiteral("isUtility"));
    // Only true or false will do; a 0 or 1 fails.
    if (!utility.isBool())
        fail(QStringLiteral("isUtility"));
    record.isUtility = utility.toBool();
    record.highlightsClipped = number(object, QStringLiteral("highlightsClipped"));
    record.shadowsClipped = number(object, QStringLiteral("shadowsClipped"));
    record.meanLuma = number(object, QStringLiteral("meanLuma"));
    record.frameSharpness = number(object, QStringLiteral("frameSharpness"));
    return record;
}
