/*
 * Feeds hand-built GPMF bytes to the walker and compares the samples it reports for one key. The
 * helpers adapt the walker's callback to plain lists, so that a table row can state its expected
 * numbers directly. The first test covers element types, divisors, padding and nesting; the second
 * covers very deep nesting and ranges that do not fit the data.
 */
#include "KorveloCore/Media360/GPMF.h"

#include "tests/support/GpmfItems.h"

#include <gtest/gtest.h>

using GpmfItems::item;
using GpmfItems::nest;
using GpmfItems::shorts;

namespace {

using Samples = QList<QList<float>>;

// The callback receives a view of one structure's values, so they are copied into a list of their
// own. Samples are appended, which lets several walks collect into the same list.
void walk(const QByteArray &data, qsizetype start, qsizetype end, QByteArrayView key, Samples &samples)
{
    GPMF::walk(data, start, end, key, [&samples](std::span<const float> values) { samples.append(QList<float>(values.begin(), values.end())); });
}

Samples found(const QByteArray &data, QByteArrayView key)
{
    Samples samples;
    walk(data, 0, data.size(), key, samples);
    return samples;
}

// Writes each value as four big-endian bytes. It also serves for floats given by their bit
// pattern: 0x3FC00000 is 1.5.
QByteArray longs(const QList<quint32> &values)
{
    QByteArray bytes;
    for (quint32 value : values)
        bytes += MovieBoxes::bigEndian(value, 4);
    return bytes;
}

// `levels` nested levels around a gyroscope sample.
QByteArray nestedGyro(int levels)
{
    QByteArray data = item("GYRO", 's', 6, 1, shorts({1, 2, 3}));
    for (int i = 0; i < levels; ++i)
        data = nest("STRM", data);
    return data;
}

} // namespace

TEST(GPMF, ItemsAndTheirScales)
{
    const QByteArray gyro = item("GYRO", 's', 6, 2, shorts({100, 200, 400, 10, 20, 40}));
    struct Row
    {
        const char *name;
        QByteArray data;
        Samples expected;
    };
    // Divisors of 10, 20 and 40 turn 100, 200, 400 into 10, 10, 10. With two divisors for three
    // values, the first one applies to all. A structure size of 1 repeated 4 times is 4 bytes,
    // read as two 16-bit samples. The item that claims 6 times 5 bytes has fewer than 30 left, so
    // the one after it is not reported either. A float cannot hold 16777217, hence 16777216.
    const Row rows[] = {
        {"a divisor a value", nest("DEVC", nest("STRM", item("SCAL", 's', 2, 3, shorts({10, 20, 40})) + gyro)), {{10, 10, 10}, {1, 1, 1}}},
        {"one divisor for all", nest("STRM", item("SCAL", 's', 2, 1, shorts({10})) + gyro), {{10, 20, 40}, {1, 2, 4}}},
        {"divisors of a sibling level", nest("STRM", item("SCAL", 's', 2, 1, shorts({10}))) + nest("STRM", gyro), {{100, 200, 400}, {10, 20, 40}}},
        {"two divisors for three values", item("SCAL", 's', 2, 2, shorts({10, 20})) + gyro, {{10, 20, 40}, {1, 2, 4}}},
        {"padding after six bytes", item("GYRO", 's', 6, 1, shorts({1, 2, 3})) + item("GYRO", 's', 6, 1, shorts({4, 5, 6})), {{1, 2, 3}, {4, 5, 6}}},
        {"no padding after twelve", item("TICK", 'L', 4, 3, longs({7, 8, 9})) + item("GYRO", 's', 6, 1, shorts({1, 2, 3})), {{1, 2, 3}}},
        {"signed and unsigned", item("GYRO", 's', 2, 2, shorts({-2, 65535})) + item("GYRO", 'S', 2, 1, shorts({65535})), {{-2}, {-1}, {65535}}},
        {"long words", item("GYRO", 'l', 8, 1, longs({0xFFFFFFFE, 5})) + item("GYRO", 'L', 8, 1, longs({0xFFFFFFFE, 16777217})),
         {{-2, 5}, {4294967296.0f, 16777216.0f}}},
        {"floats", item("GYRO", 'f', 4, 1, longs({0x3FC00000})), {{1.5f}}},
        {"a structure smaller than its element", item("GYRO", 's', 1, 4, shorts({3, 4})), {{3}, {4}}},
        {"other types skipped", item("GYRO", 'c', 6, 1, "abcdef") + item("GYRO", 'b', 1, 1, "a"), {}},
        {"a payload past its level ends it", gyro + item("GYRO", 's', 6, 5, shorts({1, 2, 3})) + gyro, {{100, 200, 400}, {10, 20, 40}}},
        {"a nested level past the sample", QByteArray("DEVC") + char(0) + char(1) + MovieBoxes::bigEndian(100, 2) + gyro, {}},
        {"fifteen levels deep", nestedGyro(15), {{1, 2, 3}}},
        {"sixteen levels deep", nestedGyro(16), {}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(found(row.data, "GYRO"), row.expected) << row.name;
}

TEST(GPMF, DeeplyNestedHeadersEndQuietly)
{
    // Nothing but headers, each claiming the rest of the sample as its nested level.
    constexpr int levels = 60'000;
    // Each header is 8 bytes and declares units of 8, so a count of the headers still to come
    // covers exactly the rest: the first claims 59,999 times 8 bytes. The count is a 16-bit
    // number, so `levels` has to stay below 65,536.
    QByteArray chained;
    for (int remaining = levels; remaining > 0; --remaining)
        chained += QByteArray("STRM") + char(0) + char(8) + MovieBoxes::bigEndian(quint32(remaining - 1), 2);
    EXPECT_TRUE(found(chained, "GYRO").isEmpty());
    Samples samples;
    // A start after the end, and an end one byte past the data, must both yield no samples.
    walk(chained, 4, 2, "GYRO", samples);
    walk(chained, 0, chained.size() + 1, "GYRO", samples);
    EXPECT_TRUE(samples.isEmpty());
}
