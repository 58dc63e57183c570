#include "KorveloCore/Media360/DJI360.h"

#include "KorveloCore/FileFormats/Protobuf.h"
#include "KorveloCore/Media360/MP4Boxes.h"
#include "KorveloCore/Media360/MediaFile.h"
#include "KorveloCore/Media360/Quaternion.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>

#include <QMap>

#include <bit>
#include <cmath>
#include <initializer_list>

namespace DJI360 {

namespace {

constexpr qsizetype fewestMessages = 11;
constexpr qsizetype fewestAttitudes = 101;
// The camera writes a message with every video frame: a million is over two hours at 120
// frames a second, and keeps a damaged sample table from filling the memory.
constexpr qsizetype mostMessages = 1'000'000;

// Message paths, field number by field number.
constexpr std::initializer_list<quint64> cameraPath = {1, 1};
constexpr quint64 cameraNameField = 10;
constexpr std::initializer_list<quint64> lensBlockPath = {2, 6};
constexpr std::initializer_list<quint64> attitudeBlockPath = {3, 3, 2, 1};
constexpr quint64 attitudeRecord = 3;

// Lens pairs: the newer numbering first.
constexpr std::pair<quint64, quint64> lensPairs[] = {{11, 12}, {1, 2}};
constexpr quint64 turnField = 14;

using Floats = QMap<quint64, float>;

// The bytes of the first field numbered `number`; none when it is missing or no message.
std::optional<QByteArray> field(const QByteArray &message, quint64 number)
{
    const std::optional<Protobuf::Value> value = Protobuf::first(Protobuf::fields(message), number);
    return value && value->kind == Protobuf::Value::Kind::bytes ? std::optional<QByteArray>(value->bytes) : std::nullopt;
}

std::optional<QByteArray> follow(const QByteArray &message, std::initializer_list<quint64> path)
{
    std::optional<QByteArray> at = message;
    for (quint64 number : path) {
        at = field(*at, number);
        if (!at)
            return std::nullopt;
    }
    return at;
}

// A record's fixed 32-bit fields as floats by number, the last of a repeated one winning.
Floats floatsOf(const QByteArray &record)
{
    Floats floats;
    for (const Protobuf::Field &f : Protobuf::fields(record)) {
        if (f.value.kind == Protobuf::Value::Kind::fixed32)
            floats.insert(f.number, std::bit_cast<float>(quint32(f.value.number)));
    }
    return floats;
}

// The lens records by field number; a record without a positive focal length is none.
QMap<quint64, Floats> lensRecords(const QByteArray &block)
{
    QMap<quint64, Floats> records;
    for (const Protobuf::Field &f : Protobuf::fields(block)) {
        if (f.value.kind != Protobuf::Value::Kind::bytes)
            continue;
        Floats record = floatsOf(f.value.bytes);
        if (record.value(1) > 0)
            records.insert(f.number, std::move(record));
    }
    return records;
}

PanoRig::Lens lens(const Floats &record, int source, const glm::mat3 &toLens)
{
    PanoRig::Lens lens;
    lens.model = PanoRig::Fisheye{{record.value(5), record.value(6), record.value(7), record.value(8)}};
    lens.fx = record.value(1, 1);
    lens.fy = record.value(2, 1);
    lens.cx = record.value(3);
    lens.cy = record.value(4);
    lens.toLens = toLens;
    lens.source = source;
    return lens;
}

// A record's attitude as a unit quaternion; the identity when it has no length.
glm::quat attitude(const QByteArray &record)
{
    const Floats f = floatsOf(record);
    const glm::quat q = Quaternion::make(glm::vec3(f.value(2), f.value(3), f.value(4)), f.value(1, 1));
    const float length = glm::length(q);
    return length > 0 && std::isfinite(length) ? q / length : Quaternion::identity();
}

struct Attitudes
{
    QList<double> times;
    QList<glm::quat> orientations;
};

// Every attitude of every message, spread evenly over each message's share of the
// recording, each kept on the same side as the one before: q and -q are one attitude,
// and switching between them would read as a half turn.
Attitudes attitudes(const QList<QByteArray> &messages, double duration)
{
    Attitudes found;
    const double share = duration / double(messages.size());
    for (qsizetype s = 0; s < messages.size(); ++s) {
        const std::optional<QByteArray> block = follow(messages[s], attitudeBlockPath);
        if (!block)
            continue;
        QList<QByteArray> records;
        for (const Protobuf::Field &f : Protobuf::fields(*block)) {
            if (f.number == attitudeRecord && f.value.kind == Protobuf::Value::Kind::bytes)
                records.append(f.value.bytes);
        }
        for (qsizetype r = 0; r < records.size(); ++r) {
            glm::quat q = attitude(records[r]);
            if (!found.orientations.isEmpty() && glm::dot(q, found.orientations.last()) < 0)
                q = -q;
            found.orientations.append(q);
            found.times.append(share * double(s) + share * double(r) / double(records.size()));
        }
    }
    return found;
}

// The rate that turns attitude a into b over dt seconds, about the rig's axes at a.
glm::vec3 rate(glm::quat a, glm::quat b, float dt)
{
    if (!(dt > 0))
        return glm::vec3(0.0f);
    const glm::quat delta = glm::inverse(a) * b;
    const glm::vec3 axis(delta.x, delta.y, delta.z);
    float angle = 2 * std::atan2(glm::length(axis), delta.w);
    if (!(angle > 1e-9f))
        return glm::vec3(0.0f);
    if (angle > Quaternion::pi)
        angle -= Quaternion::twoPi;
    return angle * glm::normalize(axis) / dt;
}

} // namespace

const QHash<QString, glm::mat3> &attitudeAxes()
{
    static const QHash<QString, glm::mat3> table;
    return table;
}

std::optional<PanoMotion> attitudeMotion(const QList<QByteArray> &messages, double duration, const glm::mat3 &axes)
{
    if (messages.size() < fewestMessages || !(duration > 0))
        return std::nullopt;
    const Attitudes found = attitudes(messages, duration);
    const qsizetype n = found.orientations.size();
    if (n < fewestAttitudes)
        return std::nullopt;
    QList<glm::vec3> rates;
    QList<glm::vec3> accelerations;
    rates.reserve(n);
    accelerations.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        // The last attitude has no successor: it takes the last pair's rate.
        const qsizetype b = std::min(i + 1, n - 1);
        const qsizetype a = b - 1;
        const float dt = float(found.times[b] - found.times[a]);
        rates.append(axes * rate(found.orientations[a], found.orientations[b], dt));
        accelerations.append(axes * (glm::inverse(found.orientations[i]) * glm::vec3(0, 0, -1)));
    }
    return PanoMotion::fromGyroscope(found.times, rates, accelerations);
}

std::optional<PanoMotion> attitudeMotion(const QString &path, const glm::mat3 &axes)
{
    const QList<QByteArray> messages = MP4Boxes::samples(path, "djmd", mostMessages);
    if (messages.size() < fewestMessages)
        return std::nullopt;
    const std::unique_ptr<MediaFile> file = MediaFile::open(path);
    return attitudeMotion(messages, file ? file->duration() : 0, axes);
}

std::optional<PanoRig> rigOf(const QByteArray &firstMessage, const QString &path)
{
    const std::optional<QByteArray> block = follow(firstMessage, lensBlockPath);
    if (!block)
        return std::nullopt;
    const QMap<quint64, Floats> records = lensRecords(*block);
    const auto pair = std::find_if(std::begin(lensPairs), std::end(lensPairs),
                                   [&](const auto &keys) { return records.contains(keys.first) && records.contains(keys.second); });
    if (pair == std::end(lensPairs))
        return std::nullopt;
    const Floats &front = records[pair->first];
    const Floats &back = records[pair->second];
    const glm::mat3 backTurn = glm::transpose(PanoRig::rot(2, back.value(turnField) - front.value(turnField))) * PanoRig::backwards();

    PanoRig rig;
    const std::optional<QByteArray> camera = follow(firstMessage, cameraPath);
    const std::optional<QString> name = camera ? Protobuf::firstText(Protobuf::fields(*camera), cameraNameField) : std::nullopt;
    rig.camera = name.value_or(QStringLiteral("DJI 360"));
    rig.sources = {PanoRig::Source::trackOf(path, 0), PanoRig::Source::trackOf(path, 1)};
    rig.layout = PanoRig::Fisheyes{{lens(front, 0, glm::mat3(1.0f)), lens(back, 1, backTurn)}};
    if (const auto axes = attitudeAxes().constFind(rig.camera); axes != attitudeAxes().constEnd())
        rig.motion = attitudeMotion(path, *axes);
    return rig;
}

std::optional<PanoRig> rig(const QString &path)
{
    const QList<QByteArray> first = MP4Boxes::samples(path, "djmd", 1);
    return first.isEmpty() ? std::nullopt : rigOf(first.first(), path);
}

} // namespace DJI360
