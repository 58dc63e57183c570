/*
 * Finds the items with one chosen key in a range of key-length-value bytes and hands their numbers
 * to a callback, scaled. walk checks the range once; walkLevel then goes from header to header,
 * calls itself for nested items and remembers the latest "SCAL" of its own level, so a scale has
 * to come before the items it applies to. Numbers are read big-endian, one item's worth at a time.
 */
#include "KorveloCore/Media360/GPMF.h"

#include "KorveloCore/Support/ByteReader.h"

#include <QList>

#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

namespace GPMF {

namespace {

constexpr qsizetype headerSize = 8;
constexpr char nested = 0;
// No camera nests its items more than a few levels deep; a crafted sample of nothing but
// nested headers would otherwise recurse until the stack runs out.
constexpr int deepestLevel = 16;

// Bytes per number, or 0 for a type that isn't decoded. walkLevel tests for 0 before it calls
// elements, which divides by this size.
qsizetype elementSize(char type)
{
    switch (type) {
    case 's':
    case 'S':
        return 2;
    case 'l':
    case 'L':
    case 'f':
        return 4;
    default:
        return 0;
    }
}

float element(QByteArrayView data, qsizetype at, char type)
{
    switch (type) {
    case 's':
        return float(std::int16_t(ByteReader::be16(data, at).value_or(0)));
    case 'S':
        return float(ByteReader::be16(data, at).value_or(0));
    case 'l':
        return float(std::int32_t(ByteReader::be32(data, at).value_or(0)));
    case 'L':
        return float(ByteReader::be32(data, at).value_or(0));
    default:
        return std::bit_cast<float>(ByteReader::be32(data, at).value_or(0));
    }
}

QList<float> elements(QByteArrayView data, qsizetype from, qsizetype length, char type)
{
    const qsizetype size = elementSize(type);
    QList<float> values;
    values.reserve(length / size);
    for (qsizetype at = from; at + size <= from + length; at += size)
        values.append(element(data, at, type));
    return values;
}

void handSamples(const QList<float> &values, qsizetype perSample, qsizetype repeat, const QList<float> &divisors,
                 const SampleSink &sink)
{
    std::vector<float> sample(size_t(perSample), 0.0f);
    for (qsizetype j = 1; j <= repeat && perSample * j <= values.size(); ++j) {
        for (qsizetype k = 0; k < perSample; ++k) {
            const float divisor = divisors.size() == perSample ? divisors[k] : divisors.value(0, 1.0f);
            sample[size_t(k)] = values[(j - 1) * perSample + k] / divisor;
        }
        sink(sample);
    }
}

void walkLevel(QByteArrayView data, qsizetype start, qsizetype end, QByteArrayView key, const SampleSink &sink, int level)
{
    QList<float> divisors;
    for (qsizetype at = start; end - at >= headerSize;) {
        const QByteArrayView itemKey = data.sliced(at, 4);
        const char type = data[at + 4];
        const qsizetype structure = quint8(data[at + 5]);
        const qsizetype repeat = ByteReader::be16(data, at + 6).value_or(0);
        const qsizetype length = structure * repeat;
        // A payload that overruns its level ends that level only: the caller's loop goes on behind
        // the nested item.
        if (length > end - at - headerSize)
            return;
        const qsizetype payload = at + headerSize;
        const qsizetype size = elementSize(type);
        if (type == nested) {
            if (level + 1 < deepestLevel)
                walkLevel(data, payload, payload + length, key, sink, level + 1);
        } else if (size > 0 && itemKey == "SCAL") {
            divisors = elements(data, payload, length, type);
        } else if (size > 0 && itemKey == key) {
            // The structure size over the number's size gives the values in a sample: type 's'
            // with structure 6 gives 3. A structure smaller than one number counts as one value a
            // sample, and handSamples then stops when the values run out.
            handSamples(elements(data, payload, length, type), structure < size ? 1 : structure / size, repeat, divisors, sink);
        }
        // Payloads are padded to four bytes: one of 6 bytes moves on by 8. The padding may carry
        // `at` past `end`, which makes the loop's difference negative and ends it.
        at = payload + (length + 3) / 4 * 4;
    }
}

} // namespace

void walk(QByteArrayView data, qsizetype start, qsizetype end, QByteArrayView key, const SampleSink &sink)
{
    if (start < 0 || end > data.size() || start > end)
        return;
    walkLevel(data, start, end, key, sink, 0);
}

} // namespace GPMF
