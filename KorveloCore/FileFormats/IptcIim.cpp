#include "KorveloCore/FileFormats/IptcIim.h"

#include "KorveloCore/Support/ByteReader.h"

#include <QStringDecoder>

#include <algorithm>

namespace IptcIim {

namespace {

constexpr char tagMarker = 0x1C;
constexpr qint64 longestShortLength = 0x7FFF;

// Windows-1252 where it differs from Latin-1; the five unassigned bytes keep their
// Latin-1 control characters.
constexpr char16_t windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool isUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes); // decoded only when converted
    return !decoder.hasError();
}

// The length of the value starting at `at` and where the value starts; absent when the
// length field does not lie within.
std::optional<std::pair<qint64, qint64>> lengthAt(QByteArrayView block, qint64 at)
{
    const auto field = ByteReader::be16(block, at);
    if (!field)
        return std::nullopt;
    if (*field <= longestShortLength)
        return std::pair<qint64, qint64>{*field, at + 2};
    const qint64 digits = *field & longestShortLength;
    if (digits < 1 || digits > 4 || !ByteReader::fits(block, at + 2, digits))
        return std::nullopt;
    qint64 length = 0;
    for (qint64 i = 0; i < digits; ++i)
        length = (length << 8) | static_cast<uchar>(block[at + 2 + i]);
    return std::pair<qint64, qint64>{length, at + 2 + digits};
}

} // namespace

std::optional<QList<DataSet>> parse(QByteArrayView block)
{
    QList<DataSet> dataSets;
    qint64 at = 0;
    while (at < block.size() && block[at] == tagMarker) {
        if (!ByteReader::fits(block, at, 5))
            return std::nullopt;
        const auto length = lengthAt(block, at + 3);
        if (!length || !ByteReader::fits(block, length->second, length->first))
            return std::nullopt;
        dataSets.append({static_cast<quint8>(block[at + 1]), static_cast<quint8>(block[at + 2]),
                         block.sliced(length->second, length->first).toByteArray()});
        at = length->second + length->first;
    }
    if (!ByteReader::onlyZerosFrom(block, at))
        return std::nullopt;
    return dataSets;
}

QByteArray serialized(const QList<DataSet> &dataSets)
{
    QByteArray block;
    for (const DataSet &set : dataSets) {
        block += tagMarker;
        block += char(set.record);
        block += char(set.number);
        const qint64 size = set.value.size();
        if (size <= longestShortLength) {
            block += char(size >> 8);
            block += char(size);
        } else {
            block += '\x80';
            block += '\x04';
            for (int shift = 24; shift >= 0; shift -= 8)
                block += char(size >> shift);
        }
        block += set.value;
    }
    return block;
}

Encoding encoding(const QList<DataSet> &dataSets)
{
    const auto declaration = std::find_if(dataSets.begin(), dataSets.end(), [](const DataSet &set) {
        return set.record == envelopeRecord && set.number == characterSetNumber;
    });
    if (declaration != dataSets.end())
        return declaration->value.contains(utf8Declaration) ? Encoding::Utf8 : Encoding::Windows1252;
    const bool allUtf8 = std::all_of(dataSets.begin(), dataSets.end(),
                                     [](const DataSet &set) { return !isText(set) || isUtf8(set.value); });
    return allUtf8 ? Encoding::Utf8 : Encoding::Windows1252;
}

QString decoded(QByteArrayView value, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
        return QString::fromUtf8(value);
    QString text(value.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const auto byte = static_cast<uchar>(value[i]);
        text[i] = byte >= 0x80 && byte < 0xA0 ? QChar(windows1252High[byte - 0x80]) : QChar(byte);
    }
    return text;
}

bool isText(const DataSet &dataSet)
{
    // 2:00 is the record version, a number; 2:200 to 2:202 hold an object preview.
    return dataSet.record == applicationRecord && dataSet.number != 0 && dataSet.number < 200;
}

} // namespace IptcIim
