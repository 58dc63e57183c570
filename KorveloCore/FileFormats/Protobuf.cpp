/*
 * Splits a protobuf message into a flat list of numbered values. fields() makes a Reader over the
 * bytes and alternates between a key varint and readValue(), which picks the read that fits the
 * key's wire type. A failed read can leave the Reader's position partway through a value, so the
 * walk has to stop there. first() and firstText() search the finished list.
 */
#include "KorveloCore/FileFormats/Protobuf.h"

#include <QStringDecoder>

#include <limits>

namespace Protobuf {

namespace {

class Reader
{
public:
    // Keeps a bare pointer into the array, which must outlive the reader and stay unmodified.
    explicit Reader(const QByteArray &data)
        : m_data(reinterpret_cast<const uchar *>(data.constData()))
        , m_size(data.size())
    {
    }

    bool atEnd() const { return m_position >= m_size; }

    std::optional<quint64> varint()
    {
        quint64 value = 0;
        for (int i = 0; i < 10; ++i) {
            if (atEnd())
                return std::nullopt;
            const uchar byte = m_data[m_position++];
            // Seven bits a byte, lowest group first: AC 02 gives 44 + 256 = 300.
            value |= quint64(byte & 0x7f) << (7 * i); // bits beyond the 64th fall off
            if (!(byte & 0x80))
                return value;
        }
        return std::nullopt; // a tenth byte that still promises more
    }

    std::optional<quint64> fixed(int width)
    {
        if (m_size - m_position < width)
            return std::nullopt;
        // Built lowest byte first, whatever the host's byte order.
        quint64 value = 0;
        for (int i = 0; i < width; ++i)
            value |= quint64(m_data[m_position + i]) << (8 * i);
        m_position += width;
        return value;
    }

    std::optional<QByteArray> body(quint64 length)
    {
        // Comparing with the bytes left, not adding to the position, keeps a huge length from
        // overflowing.
        if (length > quint64(std::numeric_limits<qint64>::max()) || length > quint64(m_size - m_position))
            return std::nullopt;
        QByteArray bytes(reinterpret_cast<const char *>(m_data + m_position), qsizetype(length));
        m_position += qsizetype(length);
        return bytes;
    }

private:
    const uchar *m_data;
    qsizetype m_size;
    qsizetype m_position = 0;
};

std::optional<Value> readValue(Reader &reader, quint64 wireType)
{
    Value value;
    std::optional<quint64> number;
    switch (wireType) {
    case 0:
        number = reader.varint();
        break;
    case 1:
        value.kind = Value::Kind::fixed64;
        number = reader.fixed(8);
        break;
    case 2: {
        value.kind = Value::Kind::bytes;
        const std::optional<quint64> length = reader.varint();
        std::optional<QByteArray> bytes = length ? reader.body(*length) : std::nullopt;
        if (!bytes)
            return std::nullopt;
        value.bytes = std::move(*bytes);
        return value;
    }
    case 5:
        value.kind = Value::Kind::fixed32;
        number = reader.fixed(4);
        break;
    default: // groups (3, 4) and the unassigned types 6 and 7
        return std::nullopt;
    }
    if (!number)
        return std::nullopt;
    value.number = *number;
    return value;
}

} // namespace

QList<Field> fields(const QByteArray &data)
{
    QList<Field> result;
    Reader reader(data);
    while (!reader.atEnd()) {
        const std::optional<quint64> key = reader.varint();
        if (!key)
            break;
        // The low three bits are the wire type, the rest the field number: key 0x12 is field 2 of
        // type 2, a byte run.
        std::optional<Value> value = readValue(reader, *key & 7);
        if (!value)
            break;
        result.append(Field{*key >> 3, std::move(*value)});
    }
    return result;
}

std::optional<Value> first(const QList<Field> &fields, quint64 number)
{
    for (const Field &field : fields) {
        if (field.number == number)
            return field.value;
    }
    return std::nullopt;
}

std::optional<QString> firstText(const QList<Field> &fields, quint64 number)
{
    // When the first match is unfit, later fields with the same number are not tried.
    const std::optional<Value> value = first(fields, number);
    if (!value || value->kind != Value::Kind::bytes)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end an error. The decoding runs on conversion to
    // QString, so hasError() must come after it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(value->bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace Protobuf
