/*
 * Reads a camera's serial from an enciphered block in a photo file and gives it as hex text. The
 * model name decides everything first: it selects the offset and length of the field, or rules a
 * serial out. read() fetches the block and hands it to fromBlock(), which checks its size,
 * deciphers just the field and rejects blank values.
 */
#include "KorveloCore/Photos/SonySerial.h"

#include "Platform/Files/FileDescriptor.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <fcntl.h>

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
    if (!isSony(model))
        return std::nullopt;
    if (startsLike(model, "^(ILCE-(6700|7CM2|7CR)|ILME-FX2|ZV-E1)\\b") || startsLike(model, "^ILCE-(1M2|7M5)"))
        return Field{56, 6};
    if (startsLike(model, "^ZV-E10M2"))
        return std::nullopt;
    if (startsLike(model, "^ILCE-1\\b"))
        return Field{0x8a, 6};
    if (startsLike(model, "^(ILCE-(7M4|7RM5|7SM3)|ILME-FX3)"))
        return Field{0x88, 6};
    if (startsLike(model, "^(ILCE-(6100A?|6300|6400A?|6500|6600|7C|7M3|7RM2|7RM3A?|7RM4A?|7SM2|9|9M2)|ILCA-99M2|ZV-E10)\\b"))
        return Field{0x88, 6};
    // Without a closing \b this also catches longer names: ILCE-6300X fails the stricter test
    // above and ends here with no serial, instead of reaching the default field.
    if (startsLike(model, "^(DSC-|Stellar|ILCE-(1|6100|6300|6400|6500|6600|6700|7C|7M3|7M4|7M5|7RM2|7RM3A?|"
                          "7RM4A?|7RM5|7SM2|7SM3|9|9M2)|ILCA-99M2|ILME-(FX2|FX3)|ZV-)"))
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
        // Builds the inverse by enciphering each value: 7 cubed is 343, which leaves 94, so t[94]
        // is 7. Cubing modulo 249 is one-to-one, so every entry below 249 is set exactly once.
        for (int b = 0; b < 249; ++b)
            t[(b * b * b) % 249] = static_cast<unsigned char>(b);
        return t;
    }();
    return table;
}

// Does no bounds check; the caller must make sure offset + length lies within the block.
QByteArray deciphered(QByteArrayView enciphered, qsizetype offset, qsizetype length)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < length; ++i)
        bytes.append(char(decipherTable()[static_cast<unsigned char>(enciphered[offset + i])]));
    return bytes;
}

// The newest bodies mark a block that carries a serial with five zero bytes at its start.
bool markedAsHoldingSerial(QByteArrayView enciphered, const QString &model)
{
    if (!startsLike(model, "^ILCE-(1M2|7M5)"))
        return true;
    return deciphered(enciphered, 0, 5).count('\0') == 5;
}

} // namespace

bool isSony(const QString &model)
{
    return startsLike(model, "^(ILCE|ILCA|ILME|NEX|SLT|DSC-|ZV-|HV|Lunar|Stellar)");
}

std::optional<QString> fromBlock(QByteArrayView enciphered, const QString &model)
{
    const auto field = fieldFor(model);
    // The order counts: the size test comes before the marker test, which reads the first five
    // bytes.
    if (!field || field->offset + field->length > enciphered.size() || !markedAsHoldingSerial(enciphered, model))
        return std::nullopt;
    const QByteArray serial = deciphered(enciphered, field->offset, field->length);
    // Bodies that never had a serial written leave the field blank or erased.
    if (std::all_of(serial.begin(), serial.end(), [](char c) { return c == '\0' || c == '\xff'; }))
        return std::nullopt;
    // Each byte becomes two lower-case digits in stored order, so a 6-byte field gives 12
    // characters and leading zeros stay.
    return QString::fromLatin1(serial.toHex());
}

std::optional<QString> read(const QString &path, const QString &model)
{
    // Tested before opening, so a model without a known field costs no file access.
    if (!fieldFor(model))
        return std::nullopt;
    const FileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!file.isOpen())
        return std::nullopt;
    const auto block = makerNote9050(file.get());
    return block ? fromBlock(*block, model) : std::nullopt;
}

} // namespace SonySerial
