/*
 * Turns a TensorFlow.js weight manifest into named float tensors. read() takes the manifest group
 * by group, joins a group's files into one buffer and cuts the tensors from it in the order
 * listed, with one running offset that valuesOf() moves on. Nothing in the buffer marks where a
 * tensor begins, so a wrong width or count would shift every later tensor of its group. A file,
 * shape or tensor that cannot be read gives up the whole manifest, so callers never get part of a
 * model.
 */
#include "KorveloCore/Analysis/Engines/TfjsWeights.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

namespace TfjsWeights {

namespace {

// A group's files, one after the other.
std::optional<QByteArray> groupBytes(const QString &folder, const QJsonArray &paths)
{
    QByteArray bytes;
    for (const QJsonValue &path : paths) {
        const QString name = path.toString();
        QFile file(folder + QLatin1Char('/') + name);
        // A path that is not a string arrives as an empty name, which would point at the folder
        // itself.
        if (name.isEmpty() || !file.open(QIODevice::ReadOnly))
            return std::nullopt;
        bytes += file.readAll();
    }
    return bytes;
}

// Sets `count` to the product of the dimensions: [3, 3, 8] gives 72, and the empty shape of a
// single value gives 1.
std::optional<QList<int>> shapeOf(const QJsonValue &value, qsizetype &count)
{
    if (!value.isArray())
        return std::nullopt;
    QList<int> shape;
    count = 1;
    for (const QJsonValue &dimension : value.toArray()) {
        // Anything but a whole number becomes -1 and is refused below. The limit is tested by
        // division before multiplying, so `count` cannot overflow; a dimension of 0 skips the
        // division and makes the count 0.
        const int size = dimension.toInt(-1);
        // A tensor of more than 2^28 values is no weight of a network we read.
        if (size < 0 || (size > 0 && count > (qsizetype(1) << 28) / size))
            return std::nullopt;
        shape.append(size);
        count *= size;
    }
    return shape;
}

// The tensor's values from `bytes` at `offset`, which moves past them; none when the
// bytes end first or the type is unknown.
std::optional<std::vector<float>> valuesOf(const QJsonObject &weight, qsizetype count, const QByteArray &bytes, qsizetype &offset)
{
    const QJsonObject quantization = weight.value(QLatin1String("quantization")).toObject();
    const QString stored = quantization.isEmpty() ? weight.value(QLatin1String("dtype")).toString()
                                                  : quantization.value(QLatin1String("dtype")).toString();
    if (weight.value(QLatin1String("dtype")).toString() != QLatin1String("float32"))
        return std::nullopt;
    // Bytes per stored value; 0 marks a type that cannot be read, among them quantised values
    // stored as float32.
    const qsizetype width = stored == QLatin1String("float32") && quantization.isEmpty() ? 4
                            : stored == QLatin1String("uint8")                           ? 1
                            : stored == QLatin1String("uint16")                          ? 2
                                                                                         : 0;
    // `offset` moves only after this check, so the difference is never negative.
    if (width == 0 || bytes.size() - offset < count * width)
        return std::nullopt;
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData() + offset);
    offset += count * width;
    std::vector<float> values(static_cast<size_t>(count));
    if (width == 4) {
        for (qsizetype index = 0; index < count; ++index)
            values[size_t(index)] = qFromLittleEndian<float>(data + 4 * index);
        return values;
    }
    // Quantised: each stored integer q stands for q × scale + min.
    const double scale = quantization.value(QLatin1String("scale")).toDouble();
    const double minimum = quantization.value(QLatin1String("min")).toDouble();
    for (qsizetype index = 0; index < count; ++index) {
        // With scale 0.01 and min -1, a stored 255 becomes 1.55.
        const unsigned stepCount = width == 1 ? data[index] : qFromLittleEndian<quint16>(data + 2 * index);
        values[size_t(index)] = float(stepCount * scale + minimum);
    }
    return values;
}

} // namespace

std::optional<Tensors> read(const QString &manifestPath)
{
    QFile manifest(manifestPath);
    if (!manifest.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(manifest.readAll());
    if (!document.isArray())
        return std::nullopt;
    const QString folder = QFileInfo(manifestPath).absolutePath();
    Tensors tensors;
    for (const QJsonValue &groupValue : document.array()) {
        const QJsonObject group = groupValue.toObject();
        const std::optional<QByteArray> bytes = groupBytes(folder, group.value(QLatin1String("paths")).toArray());
        if (!bytes)
            return std::nullopt;
        // Offsets count from the start of the group's joined bytes, so a tensor may run across two
        // files of a group but not across groups.
        qsizetype offset = 0;
        for (const QJsonValue &weightValue : group.value(QLatin1String("weights")).toArray()) {
            const QJsonObject weight = weightValue.toObject();
            qsizetype count = 0;
            std::optional<QList<int>> shape = shapeOf(weight.value(QLatin1String("shape")), count);
            if (!shape)
                return std::nullopt;
            std::optional<std::vector<float>> values = valuesOf(weight, count, *bytes, offset);
            if (!values)
                return std::nullopt;
            // A name listed twice keeps its last tensor.
            tensors.insert(weight.value(QLatin1String("name")).toString(), {std::move(*shape), std::move(*values)});
        }
    }
    return tensors;
}

} // namespace TfjsWeights
