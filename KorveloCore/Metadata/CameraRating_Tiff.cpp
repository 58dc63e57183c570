/*
 * Reads ratings out of TIFF structures in a byte buffer. Tiff::rating walks IFD0 and IFD1, noting
 * the make and the Exif IFD on its way, and returns at once when a Rating tag gives stars.
 * Otherwise it follows the Exif IFD to the maker note, whose signature, or failing that the make,
 * picks the Sony or Fujifilm reader. Positions passed between the methods are absolute in the
 * buffer, so offsets taken from the file have their base added first.
 */
#include "KorveloCore/Metadata/CameraRating_Tiff.h"

namespace CameraRating {

namespace {

constexpr quint16 makeTag = 271;
constexpr quint16 ratingTag = 18246;
constexpr quint16 exifPointerTag = 34665;
constexpr quint16 makerNoteTag = 37500;
constexpr quint16 sonyRatingTag = 0x2002;
constexpr quint16 fujifilmRatingTag = 0x1431;
constexpr quint16 textType = 2;
constexpr int maximumEntries = 999;
constexpr qint64 entrySize = 12;

bool inBuffer(const QByteArray &bytes, qint64 position, qint64 length)
{
    // Subtracting instead of adding position and length keeps the comparison from overflowing.
    return position >= 0 && length >= 0 && position <= bytes.size() && length <= bytes.size() - position;
}

// char may be signed; without the cast a byte of 0xFF would widen to -1 and spoil the shifts
// below.
quint8 byteAt(const QByteArray &bytes, qint64 position)
{
    return quint8(bytes.at(position));
}

// The array of five is four characters and the terminator, so a zero byte inside the magic is
// compared like the others. Eight bytes are required because the IFD offset follows the magic.
bool startsWith(const QByteArray &bytes, qint64 position, const char (&magic)[5])
{
    if (!inBuffer(bytes, position, 8))
        return false;
    for (int i = 0; i < 4; ++i) {
        if (bytes.at(position + i) != magic[i])
            return false;
    }
    return true;
}

// Does no bounds check; the caller must have made sure that the bytes are in the buffer. The same
// holds for le32.
quint16 le16(const QByteArray &bytes, qint64 position)
{
    return quint16(byteAt(bytes, position) | byteAt(bytes, position + 1) << 8);
}

quint32 le32(const QByteArray &bytes, qint64 position)
{
    return quint32(le16(bytes, position)) | quint32(le16(bytes, position + 2)) << 16;
}

// The text of a Make entry up to its first zero byte; empty when it is not text or does not
// lie in the buffer.
QString makeText(const QByteArray &bytes, qint64 position, quint32 count)
{
    if (!inBuffer(bytes, position, count))
        return QString();
    QByteArray text = bytes.mid(position, count);
    if (const qsizetype zero = text.indexOf('\0'); zero >= 0)
        text.truncate(zero);
    return QString::fromUtf8(text);
}

// Lets 0 through as a rating without stars; anything above 5 is absent.
std::optional<int> asStars(std::optional<quint32> value)
{
    if (value && *value <= 5)
        return int(*value);
    return std::nullopt;
}

} // namespace

bool isTiffHeader(const QByteArray &bytes, qint64 position)
{
    return startsWith(bytes, position, "II*\0") || startsWith(bytes, position, "MM\0*");
}

bool isOddTiffHeader(const QByteArray &bytes, qint64 position)
{
    return startsWith(bytes, position, "IIRO") || startsWith(bytes, position, "IIRS") || startsWith(bytes, position, "MMOR")
        || startsWith(bytes, position, "IIU\0");
}

// Keeps a reference, so the buffer must outlive this object. Any first byte other than 'I' means
// big-endian: the magic isn't checked here, and callers test the header first.
Tiff::Tiff(const QByteArray &bytes, qint64 header)
    : m_bytes(bytes)
    , m_header(header)
    , m_littleEndian(inBuffer(bytes, header, 1) && bytes.at(header) == 'I')
{
}

std::optional<quint16> Tiff::u16(qint64 position) const
{
    if (!inBuffer(m_bytes, position, 2))
        return std::nullopt;
    const quint16 a = byteAt(m_bytes, position);
    const quint16 b = byteAt(m_bytes, position + 1);
    return m_littleEndian ? quint16(a | b << 8) : quint16(a << 8 | b);
}

std::optional<quint32> Tiff::u32(qint64 position) const
{
    if (!inBuffer(m_bytes, position, 4))
        return std::nullopt;
    quint32 value = 0;
    for (int i = 0; i < 4; ++i) {
        // Takes the most significant byte first: little-endian 08 00 00 00 is read from its last
        // byte to its first and gives 8.
        const quint32 byte = byteAt(m_bytes, position + (m_littleEndian ? 3 - i : i));
        value = value << 8 | byte;
    }
    return value;
}

QList<Tiff::Entry> Tiff::entries(qint64 position) const
{
    const std::optional<quint16> count = u16(position);
    // The whole IFD is checked in advance, 2 + 12 x 10 = 122 bytes for ten entries, so the
    // unchecked dereferences in the loop can't meet an absent value.
    if (!count || *count == 0 || *count > maximumEntries || !inBuffer(m_bytes, position, 2 + entrySize * *count))
        return {};
    QList<Entry> entries;
    entries.reserve(*count);
    for (qint64 i = 0; i < *count; ++i) {
        const qint64 entry = position + 2 + entrySize * i;
        // An entry is a 2-byte tag, a 2-byte type, a 4-byte count and the 4-byte value field.
        entries.append({*u16(entry), *u16(entry + 2), *u32(entry + 4), entry + 8});
    }
    return entries;
}

std::optional<quint32> Tiff::integerValue(const Entry &entry) const
{
    if (entry.count != 1)
        return std::nullopt;
    switch (entry.type) {
    case 3: // SHORT
    case 8: // SSHORT
        // A SHORT fills only the first two bytes of the field. Read as four, a big-endian 4 (00 04
        // 00 00) would come out as 262144. Signed types are read as unsigned, so a negative value
        // ends up far above 5 and is no rating.
        return u16(entry.field);
    case 4: // LONG
    case 9: // SLONG
        return u32(entry.field);
    default:
        return std::nullopt;
    }
}

std::optional<int> Tiff::rating() const
{
    const std::optional<quint32> firstOffset = u32(m_header + 4);
    if (!firstOffset || *firstOffset == 0)
        return std::nullopt;

    bool found = false;
    QString make;
    std::optional<quint32> exifOffset;
    QList<quint32> ifdOffsets{*firstOffset};
    // The loop body may append IFD1, so the list is walked by index and its size is read anew each
    // time.
    for (qsizetype index = 0; index < ifdOffsets.size(); ++index) {
        const qint64 ifd = m_header + ifdOffsets.at(index);
        const QList<Entry> ifdEntries = entries(ifd);
        for (const Entry &entry : ifdEntries) {
            if (entry.tag == makeTag) {
                // A later Make entry replaces an earlier one, even when its own text can't be
                // read.
                make.clear();
                if (entry.type == textType && entry.count >= 1 && entry.count <= 127) {
                    const std::optional<quint32> pointer = u32(entry.field);
                    // Up to four bytes lie in the field itself; "SONY" with its zero byte has a
                    // count of 5 and so lies at an offset from the header.
                    const qint64 text = entry.count <= 4 ? entry.field : pointer ? m_header + *pointer : -1;
                    make = makeText(m_bytes, text, entry.count);
                }
            } else if (entry.tag == exifPointerTag) {
                exifOffset = u32(entry.field);
            } else if (entry.tag == ratingTag) {
                if (const std::optional<quint32> value = integerValue(entry); value && *value >= 1 && *value <= 5)
                    return int(*value);
                // A Rating tag without usable stars doesn't end the search, but turns the final
                // "absent" into 0.
                found = true;
            }
        }
        // IFD1 at most: the thumbnail's IFD may carry the tags when IFD0 does not.
        if (index == 0 && !ifdEntries.isEmpty()) {
            // The next IFD's offset follows the last entry: with three entries, 2 + 12 x 3 = 38
            // bytes after the IFD's start. entries() returns the whole IFD or nothing, so the
            // list's size is the stored count.
            const std::optional<quint32> next = u32(ifd + 2 + entrySize * ifdEntries.size());
            if (next && *next != 0 && *next != *firstOffset)
                ifdOffsets.append(*next);
        }
    }

    const std::optional<int> none = found ? std::optional<int>(0) : std::nullopt;
    if (!exifOffset)
        return none;
    for (const Entry &entry : entries(m_header + *exifOffset)) {
        if (entry.tag != makerNoteTag)
            continue;
        const std::optional<quint32> makerNote = u32(entry.field);
        // A note must be longer than the 12-byte signature that makerNoteRating examines.
        if (entry.count <= 12 || !makerNote)
            return none;
        const std::optional<int> stars = makerNoteRating(m_header + *makerNote, make);
        return stars ? stars : none;
    }
    return none;
}

std::optional<int> Tiff::makerNoteRating(qint64 position, const QString &make) const
{
    // Covers the signature and the offset at bytes 8 to 11, which le32 reads unchecked.
    if (!inBuffer(m_bytes, position, 16))
        return std::nullopt;
    const QByteArray signature = m_bytes.mid(position, 12);
    if (signature.startsWith("FUJIFILM")) {
        // Fujifilm counts this offset from the start of the note, not from the TIFF header: 12
        // puts the IFD directly after the offset itself.
        return littleIfdRating(m_bytes, position + le32(m_bytes, position + 8), fujifilmRatingTag);
    }
    // With a signature the IFD starts after its 12 bytes; without one the make has to tell, and
    // the IFD starts at once.
    if (signature.startsWith("SONY") || signature.startsWith(QByteArray("\0\0SONY", 6)))
        return sonyRating(position + 12);
    if (make.toUpper().startsWith(QLatin1String("SONY")))
        return sonyRating(position);
    return std::nullopt;
}

std::optional<int> Tiff::sonyRating(qint64 position) const
{
    for (const Entry &entry : entries(position)) {
        // The first entry with the tag decides, even when its value is no rating.
        if (entry.tag == sonyRatingTag)
            return asStars(integerValue(entry));
    }
    return std::nullopt;
}

std::optional<int> littleIfdRating(const QByteArray &bytes, qint64 position, quint16 tag)
{
    if (!inBuffer(bytes, position, 2))
        return std::nullopt;
    const quint16 count = le16(bytes, position);
    // As in Tiff::entries, this check covers each unchecked read in the loop.
    if (count == 0 || count > maximumEntries || !inBuffer(bytes, position, 2 + entrySize * count))
        return std::nullopt;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 entry = position + 2 + entrySize * i;
        if (le16(bytes, entry) != tag || le32(bytes, entry + 4) != 1)
            continue;
        // Type 3 is SHORT, of which only two bytes count; for other types all four are read.
        return asStars(le16(bytes, entry + 2) == 3 ? le16(bytes, entry + 8) : le32(bytes, entry + 8));
    }
    return std::nullopt;
}

} // namespace CameraRating
