/*
 * Writes small manifests and weight files into temporary folders and checks what TfjsWeights::read
 * returns for them. The helper floatBytes makes the bytes of plain tensors, and write places them
 * beside the manifest, whose paths name them without a folder. One test compares decoded shapes
 * and values, the other expects no result at all from damaged input.
 */
#include "KorveloCore/Analysis/Engines/TfjsWeights.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Returns void because gtest's ASSERT macros need it; a failed one ends this helper, not the
// calling test. The file is flushed and closed when it goes out of scope, before the caller reads
// it.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray floatBytes(std::initializer_list<float> values)
{
    QByteArray bytes;
    for (const float value : values) {
        char little[4];
        // Fixes the byte order, whatever the machine running the test uses.
        qToLittleEndian(value, little);
        bytes.append(little, 4);
    }
    return bytes;
}

// Two groups: the first's bytes split over two files, a plain tensor then one quantised
// to 8 bits; the second a tensor quantised to 16 bits.
const char manifest[] = R"([
  {"paths": ["group1-shard1of2", "group1-shard2of2"], "weights": [
    {"name": "plain", "shape": [2, 2], "dtype": "float32"},
    {"name": "eight", "shape": [3], "dtype": "float32", "quantization": {"dtype": "uint8", "scale": 0.5, "min": -1}}]},
  {"paths": ["group2"], "weights": [
    {"name": "sixteen", "shape": [2, 1], "dtype": "float32", "quantization": {"dtype": "uint16", "scale": 0.25, "min": 10}}]}
])";

} // namespace

TEST(TfjsWeights, ReadsPlainAndQuantisedTensorsAcrossFilesAndGroups)
{
    QTemporaryDir dir;
    // The length 2 is given because a leading zero byte would end a C string.
    const QByteArray first = floatBytes({1.5F, -2, 0, 1e-3F}) + QByteArray("\x00\x03", 2);
    // Cutting after 7 bytes falls inside the second float, bytes 4 to 7, so the two files must be
    // joined before decoding. The second file gets the other 11 bytes and one more.
    write(dir.filePath(QStringLiteral("group1-shard1of2")), first.left(7));
    write(dir.filePath(QStringLiteral("group1-shard2of2")), first.mid(7) + QByteArray("\xff", 1));
    write(dir.filePath(QStringLiteral("group2")), QByteArray("\x02\x00\x00\x01", 4)); // 2 and 256, little-endian
    write(dir.filePath(QStringLiteral("model.json")), manifest);

    const std::optional<TfjsWeights::Tensors> tensors = TfjsWeights::read(dir.filePath(QStringLiteral("model.json")));
    ASSERT_TRUE(tensors.has_value());
    ASSERT_EQ(tensors->size(), 3);
    EXPECT_EQ(tensors->value(QStringLiteral("plain")).shape, (QList<int>{2, 2}));
    EXPECT_EQ(tensors->value(QStringLiteral("plain")).values, (std::vector<float>{1.5F, -2, 0, 1e-3F}));
    // q × scale + min: 0 → -1, 3 → 0.5, 255 → 126.5.
    EXPECT_EQ(tensors->value(QStringLiteral("eight")).values, (std::vector<float>{-1, 0.5F, 126.5F}));
    // 2 → 10.5, 256 → 74.
    EXPECT_EQ(tensors->value(QStringLiteral("sixteen")).shape, (QList<int>{2, 1}));
    EXPECT_EQ(tensors->value(QStringLiteral("sixteen")).values, (std::vector<float>{10.5F, 74}));
}

TEST(TfjsWeights, DamagedWeightsReadAsNone)
{
    // Four floats and three single bytes make the 19 bytes the manifest below asks for.
    const QByteArray weights = floatBytes({1, 2, 3, 4}) + QByteArray(3, '\x01');
    const QByteArray plainManifest = R"([{"paths": ["w.bin"], "weights": [
        {"name": "plain", "shape": [2, 2], "dtype": "float32"},
        {"name": "eight", "shape": [3], "dtype": "float32", "quantization": {"dtype": "uint8", "scale": 1, "min": 0}}]}])";
    const struct
    {
        const char *name;
        QByteArray manifest;
        // Without a value the file is not written at all.
        std::optional<QByteArray> weights;
    } rows[] = {
        {"as written", plainManifest, weights},
        {"the weight file missing", plainManifest, std::nullopt},
        {"the weight file one byte short", plainManifest, weights.chopped(1)},
        {"half floats, which this reader does not know", QByteArray(plainManifest).replace("uint8", "float16"), weights},
        {"a negative dimension", QByteArray(plainManifest).replace("[2, 2]", "[2, -2]"), weights},
        {"a manifest that is not JSON", QByteArray("<html>"), weights},
        {"an empty weight file name", QByteArray(plainManifest).replace("w.bin", ""), weights},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        write(dir.filePath(QStringLiteral("model.json")), row.manifest);
        if (row.weights)
            write(dir.filePath(QStringLiteral("w.bin")), *row.weights);
        // Only the first row should be read, and it is known by its address, so the loop must take
        // rows by reference.
        EXPECT_EQ(TfjsWeights::read(dir.filePath(QStringLiteral("model.json"))).has_value(), &row == rows);
    }
    EXPECT_FALSE(TfjsWeights::read(QStringLiteral("/nonexistent/model.json")).has_value());
}
