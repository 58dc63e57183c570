/*
 * Turns a detected face into plain float lists and takes those to and from JSON. The embedding
 * travels as Base64 text, so reading or writing a file doesn't unpack it; the numbers appear when
 * embedding() is called. A failed decoding step gives no value rather than a partly filled face.
 */
#include "KorveloCore/Analysis/StoredFace.h"

#include "KorveloCore/Analysis/JsonNumbers.h"

#include <QJsonArray>
#include <QtEndian>
#include <QFloat16>

#include <algorithm>
#include <cmath>

namespace {

constexpr int embeddingWidth = 128;
constexpr qsizetype embeddingBytes = embeddingWidth * 2;

} // namespace

StoredFace::StoredFace(const FaceDetector::Face &face, const std::optional<QList<float>> &embedding)
    : b{float(face.box.x()), float(face.box.y()), float(face.box.width()), float(face.box.height())}
    , s(face.score)
    , l(face.lum)
    , c(face.contrast)
    , k(face.sharpness)
{
    for (const QPointF &point : face.points)
        p << float(point.x()) << float(point.y());
    // Without an embedding `e` stays unset, and toJson then leaves the key out.
    if (embedding)
        e = encodeEmbedding(*embedding);
}

QString StoredFace::encodeEmbedding(const QList<float> &values)
{
    // May start uninitialised because the loop fills both bytes of each value: 1.0 is the half
    // float 0x3C00, stored as 00 3C.
    QByteArray bytes(values.size() * 2, Qt::Uninitialized);
    for (qsizetype index = 0; index < values.size(); ++index)
        qToLittleEndian(qfloat16(values[index]), bytes.data() + index * 2);
    return QString::fromLatin1(bytes.toBase64());
}

std::optional<QList<float>> StoredFace::decodeEmbedding(const QString &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Qt accepts Base64 without its padding, so the length is tested too: 256 bytes make 344
    // characters with the two "=" at the end, and the same text without them, 342, is refused.
    if (!decoded || decoded.decoded.size() != embeddingBytes || text.size() % 4 != 0)
        return std::nullopt;
    QList<float> values;
    values.reserve(embeddingWidth);
    for (int index = 0; index < embeddingWidth; ++index)
        values << float(qFromLittleEndian<qfloat16>(decoded.decoded.constData() + index * 2));
    return values;
}

std::optional<QList<float>> StoredFace::embedding() const
{
    if (!e)
        return std::nullopt;
    return decodeEmbedding(*e);
}

QJsonObject StoredFace::toJson() const
{
    QJsonObject object{{QStringLiteral("b"), JsonNumbers::toArray(b)},
                       {QStringLiteral("p"), JsonNumbers::toArray(p)},
                       {QStringLiteral("s"), double(s)},
                       {QStringLiteral("l"), double(l)},
                       {QStringLiteral("c"), double(c)},
                       {QStringLiteral("k"), double(k)}};
    if (e)
        object.insert(QStringLiteral("e"), *e);
    return object;
}

std::optional<StoredFace> StoredFace::fromJson(const QJsonObject &object)
{
    StoredFace face;
    const auto box = JsonNumbers::floats(object.value(QLatin1String("b")));
    const auto points = JsonNumbers::floats(object.value(QLatin1String("p")));
    if (!box || !points)
        return std::nullopt;
    face.b = *box;
    face.p = *points;
    // isDouble also holds for JSON numbers written without a fraction, so a score of 1 passes; a
    // missing key gives an undefined value and fails.
    for (const auto &[key, field] : {std::pair{"s", &face.s}, {"l", &face.l}, {"c", &face.c}, {"k", &face.k}}) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isDouble())
            return std::nullopt;
        *field = float(value.toDouble());
    }
    // A null counts as absent. Whether the text decodes isn't tested here but in embedding().
    const QJsonValue embedding = object.value(QLatin1String("e"));
    if (embedding.isString())
        face.e = embedding.toString();
    else if (!embedding.isUndefined() && !embedding.isNull())
        return std::nullopt;
    return face;
}

// Qt writes NaN and infinities to JSON as null, which fromJson would then refuse for the single
// numbers. The embedding isn't looked at.
bool StoredFace::isFinite() const
{
    const auto finite = [](float value) { return std::isfinite(value); };
    return std::all_of(b.begin(), b.end(), finite) && std::all_of(p.begin(), p.end(), finite)
           && finite(s) && finite(l) && finite(c) && finite(k);
}
