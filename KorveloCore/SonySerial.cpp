/*
 * Reads a Sony camera's serial number from an enciphered maker-note block. The model picks the
 * offset and length through fieldFor(); fromBlock() then deciphers those bytes by table and
 * returns them as hex digits. read() fetches the block from a photo first. A model without a known
 * field, a missing block or one too short gives none.
 */
#include "KorveloCore/SonySerial.h"

#include "KorveloCore/ImageSource.h"

#include <QRegularExpression>

#include <array>

namespace SonySerial {

namespace {

struct Field
{
    qsizetype offset;
    qsizetype length;
};

bool startsLike(const QString &model, const char *pattern)
{
    return QRegularExpression(QLatin1String(pattern)).match(model).hasMatch();
}

// Sony changed the block's layout twice: models from mid-2015 on, and again from 2020.
std::optional<Field> fieldFor(const QString &model)
{
    // The lookahead keeps a longer number, such as ILCE-1 followed by another digit, from
    // matching.
    if (startsLike(model, "^ILCE-1(?![0-9])"))
        return Field{0x8a, 6};
    if (startsLike(model, "^(ILCE-(7M4|7RM5|7SM3)|ILME-FX3)"))
        return Field{0x88, 6};
    if (startsLike(model, "^(ILCE-(6100|6300|6400|6500|6600|7C|7M3|7RM2|7RM3A?|7RM4A?|7SM2|9|9M2)|ILCA-99M2|ZV-E10)"))
        return Field{0x88, 6};
    // This must come after the tests above, since it repeats many of their models: ZV-E10 has
    // returned its field by now, while other ZV- models end here with none instead of reaching the
    // default.
    if (startsLike(model, "^(DSC-|Stellar|ILCE-(1|6100|6300|6400|6500|6600|7C|7M3|7M4|7RM2|7RM3A?|7RM4A?|7RM5|7SM2|"
                          "7SM3|9|9M2)|ILCA-99M2|ILME-FX3|ZV-)"))
        return std::nullopt;
    if (startsLike(model, "^(SLT-|HV|ILCA-)"))
        return Field{0xf0, 5};
    if (startsLike(model, "^(Lunar|NEX-(5N|7|VG20E))"))
        return std::nullopt;
    return Field{0x7c, 4};
}

// The block is enciphered byte by byte as c = b³ mod 249; bytes 249 to 255 stay as they are.
const std::array<unsigned char, 256> &decipherTable()
{
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[b] = static_cast<unsigned char>(b);
        for (int b = 0; b < 249; ++b)
            t[(b * b * b) % 249] = static_cast<unsigned char>(b);
        return t;
    }();
    return table;
}

} // namespace

std::optional<QString> fromBlock(QByteArrayView enciphered, const QString &model)
{
    const auto field = fieldFor(model);
    // The whole field must lie inside the block: offset 0x88 with 6 bytes needs at least 142.
    if (!field || field->offset + field->length > enciphered.size())
        return std::nullopt;
    QByteArray serial;
    // The cast to unsigned char matters: where char is signed, a byte of 0x80 or more would give a
    // negative index.
    for (qsizetype i = 0; i < field->length; ++i)
        serial.append(char(decipherTable()[static_cast<unsigned char>(enciphered[field->offset + i])]));
    return QString::fromLatin1(serial.toHex());
}

std::optional<QString> read(const QString &path, const QString &model)
{
    if (!fieldFor(model))
        return std::nullopt;
    ImageSource source(path);
    const auto block = source.makerNoteTag(0x9050);
    return block ? fromBlock(*block, model) : std::nullopt;
}

} // namespace SonySerial
