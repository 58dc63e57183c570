#include "KorveloCore/FileFormats/OlympusMakerNote.h"

#include "KorveloCore/Support/ByteReader.h"

namespace OlympusMakerNote {

namespace {

const QByteArrayView signature("OLYMP\0", 6);
constexpr qint64 headerSize = 8; // the signature and a 16-bit version
constexpr quint16 equipmentTag = 0x2010;
constexpr quint16 serialNumberTag = 0x0101;
constexpr quint16 asciiType = 2;
constexpr quint16 undefinedType = 7;
constexpr qint64 entrySize = 12;

struct Note
{
    QByteArrayView bytes;
    qint64 offset = 0;
    bool little = true;

    // Where an offset counted from the TIFF header lies in the note's bytes.
    qint64 position(quint32 tiffOffset) const { return qint64(tiffOffset) - offset; }
};

struct Entry
{
    quint16 type = 0;
    quint32 count = 0;
    qint64 valueField = 0; // position in the note
};

std::optional<Entry> find(const Note &note, qint64 directory, quint16 tag)
{
    const auto count = ByteReader::u16(note.bytes, directory, note.little);
    if (!count || !ByteReader::fits(note.bytes, directory + 2, qint64(*count) * entrySize))
        return std::nullopt;
    for (qint64 i = 0; i < *count; ++i) {
        const qint64 entry = directory + 2 + i * entrySize;
        if (*ByteReader::u16(note.bytes, entry, note.little) == tag)
            return Entry{*ByteReader::u16(note.bytes, entry + 2, note.little), *ByteReader::u32(note.bytes, entry + 4, note.little),
                         entry + 8};
    }
    return std::nullopt;
}

// The entry's value of `length` bytes: in its own field when it fits in 4 bytes, else
// where the field's offset points.
std::optional<QByteArrayView> value(const Note &note, const Entry &entry, qint64 length)
{
    if (length <= 4)
        return note.bytes.sliced(entry.valueField, length);
    const auto at = ByteReader::u32(note.bytes, entry.valueField, note.little);
    if (!at || !ByteReader::fits(note.bytes, note.position(*at), length))
        return std::nullopt;
    return note.bytes.sliced(note.position(*at), length);
}

} // namespace

std::optional<QString> serialNumber(QByteArrayView makerNote, qint64 offset, bool littleEndian)
{
    if (!makerNote.startsWith(signature))
        return std::nullopt;
    const Note note{makerNote, offset, littleEndian};
    const auto equipment = find(note, headerSize, equipmentTag);
    if (!equipment || equipment->type != undefinedType || equipment->count <= 4)
        return std::nullopt;
    const auto directory = ByteReader::u32(makerNote, equipment->valueField, littleEndian);
    const auto serial = directory ? find(note, note.position(*directory), serialNumberTag) : std::nullopt;
    if (!serial || serial->type != asciiType)
        return std::nullopt;
    const auto text = value(note, *serial, serial->count);
    if (!text)
        return std::nullopt;
    const qsizetype end = text->indexOf('\0');
    const QString trimmed = QString::fromLatin1(end < 0 ? *text : text->first(end)).trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace OlympusMakerNote
