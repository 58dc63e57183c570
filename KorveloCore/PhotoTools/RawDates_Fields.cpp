/*
 * Finds the byte ranges of a RAW file that hold its capture time. A TIFF-based file is walked
 * through its linked directories, whose entries give dates, fractions and XMP packets. A CR3 is
 * walked as nested boxes, which lead to more TIFF structures, to the movie headers and to the
 * records of a metadata track. fields() picks the walk by the file's first bytes, joins the
 * results, drops repeats and sorts by offset.
 */
#include "KorveloCore/PhotoTools/RawDates.h"

#include "KorveloCore/Support/ByteReader.h"

#include <QSet>
#include <QStringDecoder>

#include <algorithm>

namespace RawDates {

namespace {

// Readers that answer 0 past the end: every walk below stops on a 0 size or offset.
quint32 u16(QByteArrayView file, qint64 at, bool little)
{
    return ByteReader::u16(file, at, little).value_or(0);
}

quint32 u32(QByteArrayView file, qint64 at, bool little)
{
    return ByteReader::u32(file, at, little).value_or(0);
}

quint32 be32(QByteArrayView file, qint64 at)
{
    return ByteReader::be32(file, at).value_or(0);
}

bool within(QByteArrayView file, qint64 end)
{
    return end >= 0 && end <= file.size();
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr quint16 dateTimeTag = 0x0132;
constexpr quint16 dateTimeOriginalTag = 0x9003;
constexpr quint16 dateTimeDigitizedTag = 0x9004;
constexpr quint16 subSecTimeTag = 0x9290;
constexpr quint16 subSecTimeOriginalTag = 0x9291;
constexpr quint16 subSecTimeDigitizedTag = 0x9292;
constexpr quint16 xmpTag = 0x02BC;
constexpr quint16 exifTag = 0x8769;
constexpr quint16 interoperabilityTag = 0xA005;
constexpr quint16 subIfdsTag = 0x014A;
constexpr quint16 asciiType = 2;
// A step along the chain counts like a step into a sub-directory: from the first directory, at
// depth 0, no path holds more than eight.
constexpr int deepest = 7;

// One TIFF structure's walk: directories, sub-directories and the chain, each read once.
class TiffWalk
{
public:
    // The byte order comes from the first byte alone, read unchecked: `base` must lie inside the
    // file, as tiffFields makes sure.
    TiffWalk(QByteArrayView file, qint64 base) : m_file(file), m_base(base), m_little(file[base] == 'I') {}

    QList<Field> run()
    {
        directory(u32(m_file, m_base + 4, m_little), 0);
        return m_fields;
    }

private:
    void directory(qint64 offset, int depth)
    {
        if (offset < 1 || depth > deepest)
            return;
        const qint64 position = m_base + offset;
        // Links can lead back to a directory already read; the visited positions end such loops
        // and keep a directory reached twice from adding its fields twice.
        if (!within(m_file, position + 2) || m_visited.contains(position))
            return;
        m_visited.insert(position);
        const qint64 count = u16(m_file, position, m_little);
        // The room needed is the 2-byte count, 12 bytes an entry and the 4-byte link to the next
        // directory: 126 bytes for 10 entries. A directory that fails this is dropped whole, with
        // the rest of its chain.
        if (count < 1 || count > 999 || !within(m_file, position + 2 + 12 * count + 4))
            return;
        for (qint64 i = 0; i < count; ++i)
            entry(position + 2 + 12 * i, depth);
        directory(u32(m_file, position + 2 + 12 * count, m_little), depth + 1);
    }

    void entry(qint64 at, int depth)
    {
        const quint16 tag = quint16(u16(m_file, at, m_little));
        const quint32 type = u16(m_file, at + 2, m_little);
        const qint64 count = u32(m_file, at + 4, m_little);
        const quint32 field = u32(m_file, at + 8, m_little);
        // Up to four bytes sit in the entry itself, longer values at an offset from the
        // structure's header: in a block at 500, a field of 200 means 700. The count is taken as
        // bytes, which holds for ASCII values.
        const qint64 value = count < 5 ? at + 8 : m_base + field;
        switch (tag) {
        case dateTimeTag:
        case dateTimeOriginalTag:
        case dateTimeDigitizedTag:
            if (type == asciiType && count >= 20 && within(m_file, value + 19))
                m_fields.append({value, 19, Kind::date, tag == dateTimeOriginalTag});
            return;
        case subSecTimeTag:
        case subSecTimeOriginalTag:
        case subSecTimeDigitizedTag:
            // The closing NUL is left out, so that a rewrite keeps it: a count of 3 gives a field
            // of 2 bytes, here inside the entry.
            if (type == asciiType && count >= 2 && count <= 10 && within(m_file, value + count))
                m_fields.append({value, count - 1, Kind::subsec});
            return;
        case xmpTag:
            if (count >= 41 && within(m_file, value + count))
                m_fields.append(xmpFields(m_file, value, count));
            return;
        case exifTag:
        case interoperabilityTag:
            directory(field, depth + 1);
            return;
        case subIfdsTag:
            // A single offset is the entry's own value; several stand in a list of 4-byte offsets
            // elsewhere. One read past the file's end comes back 0, which directory() passes over.
            if (count == 1) {
                directory(field, depth + 1);
            } else if (count >= 2 && count <= 15) {
                for (qint64 i = 0; i < count; ++i)
                    directory(u32(m_file, m_base + field + 4 * i, m_little), depth + 1);
            }
            return;
        default:
            return;
        }
    }

    QByteArrayView m_file;
    qint64 m_base;
    bool m_little;
    QSet<qint64> m_visited;
    QList<Field> m_fields;
};

struct Box
{
    qint64 at = 0;
    qint64 size = 0;
    QByteArray type;

    qint64 end() const { return at + size; }
};

QByteArray boxType(QByteArrayView file, qint64 at)
{
    return ByteReader::fits(file, at + 4, 4) ? file.sliced(at + 4, 4).toByteArray() : QByteArray();
}

// The boxes between `from` and `to`; `large` takes a size of 1 as the low half of a
// 64-bit size, as the Canon metadata listing does, where the movie walks stop at it.
QList<Box> boxes(QByteArrayView file, qint64 from, qint64 to, bool large)
{
    QList<Box> listed;
    qint64 at = from;
    while (at + 8 <= to && within(file, at + 8)) {
        qint64 size = be32(file, at);
        if (large && size == 1) {
            // The 64-bit size follows the type, and its low half is the last four of its bytes.
            // Such a header takes 16 bytes, hence the least size.
            size = be32(file, at + 12);
            if (size < 16)
                break;
        } else if (size < 8) {
            break;
        }
        // A box that overruns its parent ends the list, and those before it are kept; so each
        // listed box ends within `to`.
        if (at + size > to)
            break;
        listed.append({at, size, boxType(file, at)});
        at += size;
    }
    return listed;
}

std::optional<Box> first(const QList<Box> &listed, QByteArrayView type)
{
    const auto found = std::find_if(listed.begin(), listed.end(), [&](const Box &b) { return b.type == type; });
    return found == listed.end() ? std::nullopt : std::optional<Box>(*found);
}

// No parent gives no child, so a path of nested calls needs only one test, at its end.
std::optional<Box> child(QByteArrayView file, const std::optional<Box> &parent, QByteArrayView type)
{
    return parent ? first(boxes(file, parent->at + 8, parent->end(), false), type) : std::nullopt;
}

void movieTimes(QByteArrayView file, qint64 from, qint64 to, int depth, QList<Field> &fields)
{
    if (depth > 5)
        return;
    for (const Box &box : boxes(file, from, to, false)) {
        if (box.type == "moov" || box.type == "trak" || box.type == "mdia") {
            movieTimes(file, box.at + 8, box.end(), depth + 1, fields);
        } else if ((box.type == "mvhd" || box.type == "tkhd" || box.type == "mdhd") && box.at + 28 <= to) {
            // The byte after the box header is the version: 1 has 8-byte times, others 4-byte
            // ones. A version 1 box at 100 gives fields at 112 and 120, a version 0 box at 112 and
            // 116. The 28 bytes tested above cover the wider form.
            const qint64 width = file[box.at + 8] == 1 ? 8 : 4;
            fields.append({box.at + 12, width, Kind::quickTime});
            fields.append({box.at + 12 + width, width, Kind::quickTime});
        }
    }
}

// The first sample of a timed-metadata track: its offset and size; none for other tracks.
std::optional<std::pair<qint64, qint64>> firstCtmdSample(QByteArrayView file, const Box &track)
{
    const auto table = child(file, child(file, child(file, std::optional<Box>(track), "mdia"), "minf"), "stbl");
    const auto descriptions = child(file, table, "stsd");
    // The first description starts at 16, after the box header, version, flags and entry count;
    // its type follows its own 4-byte size, hence 20.
    if (!descriptions || !ByteReader::hasBytes(file, descriptions->at + 20, "CTMD"))
        return std::nullopt;
    const auto sizes = child(file, table, "stsz");
    const auto chunks = child(file, table, "stco");
    const auto largeChunks = chunks ? std::nullopt : child(file, table, "co64");
    if (!sizes || (!chunks && !largeChunks))
        return std::nullopt;
    // A size common to all samples stands at 12; 0 there means that each has its own, the first at
    // 20.
    qint64 size = be32(file, sizes->at + 12);
    if (size == 0)
        size = be32(file, sizes->at + 20);
    // The first chunk starts with the first sample. The top bit of a 64-bit offset is cleared so
    // that it can't turn negative as a qint64.
    const qint64 offset = chunks ? qint64(be32(file, chunks->at + 16))
                                 : qint64(ByteReader::be64(file, largeChunks->at + 16).value_or(0) & 0x7FFFFFFFFFFFFFFF);
    if (size == 0 || offset == 0 || !within(file, offset + size))
        return std::nullopt;
    return std::pair{offset, size};
}

// Tests the shape only: `d` in the pattern stands for a digit, any other character for itself, so
// a month of 99 passes.
bool matchesXmpDate(QByteArrayView file, qint64 at)
{
    static const QByteArrayView pattern("dddd-dd-ddTdd:dd:dd");
    if (!within(file, at + pattern.size()))
        return false;
    for (qint64 i = 0; i < pattern.size(); ++i) {
        const char c = file[at + i];
        if (pattern[i] == 'd' ? !isDigit(c) : c != pattern[i])
            return false;
    }
    return true;
}

} // namespace

QList<Field> tiffFields(QByteArrayView file, qint64 base)
{
    if (base < 0 || base + 8 >= file.size())
        return {};
    return TiffWalk(file, base).run();
}

QList<qint64> cr3TiffBlocks(QByteArrayView file)
{
    static const QByteArray canonBox = QByteArray::fromHex("85C0B687820F11E08111F4CE462B6A48");
    QList<qint64> blocks;
    for (const Box &movie : boxes(file, 0, file.size(), true)) {
        if (movie.type != "moov")
            continue;
        for (const Box &box : boxes(file, movie.at + 8, movie.end(), true)) {
            // 32 bytes are the box header, the 16-byte identifier and the header of one box
            // inside, which starts at 24. The size is tested first, so the slice stays within the
            // box.
            if (box.type != "uuid" || box.size < 32 || file.sliced(box.at + 8, 16) != canonBox)
                continue;
            for (const Box &metadata : boxes(file, box.at + 24, box.end(), true))
                if (metadata.type == "CMT1" || metadata.type == "CMT2")
                    blocks.append(metadata.at + 8);
        }
    }
    return blocks;
}

QList<Field> cr3QuickTimeFields(QByteArrayView file)
{
    QList<Field> fields;
    movieTimes(file, 0, file.size(), 0, fields);
    return fields;
}

QList<Field> cr3StampFields(QByteArrayView file)
{
    QList<Field> fields;
    for (const Box &movie : boxes(file, 0, file.size(), false)) {
        if (movie.type != "moov")
            continue;
        for (const Box &track : boxes(file, movie.at + 8, movie.end(), false)) {
            const auto sample = track.type == "trak" ? firstCtmdSample(file, track) : std::nullopt;
            if (!sample)
                continue;
            const auto [offset, size] = *sample;
            for (qint64 record = offset; record + 12 <= offset + size;) {
                const qint64 length = ByteReader::le32(file, record).value_or(0);
                // A length of 0 would keep the loop on the same record for ever. A bad length ends
                // this sample's walk, and the stamps found so far are kept.
                if (length < 12 || record + length > offset + size)
                    break;
                const quint32 year = ByteReader::le16(file, record + 14).value_or(0);
                const quint8 month = quint8(ByteReader::read<1, false>(file, record + 16).value_or(0));
                const quint8 day = quint8(ByteReader::read<1, false>(file, record + 17).value_or(0));
                // The stamp takes bytes 14 to 21, so a record needs 22. The ranges of year, month
                // and day keep other content from being taken for a time and later rewritten.
                if (ByteReader::le16(file, record + 4) == 1 && length >= 22 && year >= 1990 && year <= 2100 && month >= 1
                    && month <= 12 && day >= 1 && day <= 31)
                    fields.append({record + 14, 8, Kind::canonStamp});
                record += length;
            }
        }
    }
    return fields;
}

QList<Field> xmpFields(QByteArrayView file, qint64 from, qint64 length)
{
    QList<Field> fields;
    const QByteArrayView packet = file.sliced(from, std::min(length, file.size() - from));
    for (const QByteArrayView name : {QByteArrayView("xmp:CreateDate"), QByteArrayView("exif:DateTimeOriginal"),
                                      QByteArrayView("photoshop:DateCreated")}) {
        qint64 i = 0;
        // Leaves room for the name, an equals sign, a quote and the 19 characters of a date, so
        // the reads below stay inside the packet.
        while (i + name.size() + 21 < packet.size()) {
            qint64 start = i + name.size();
            if (packet.sliced(i, name.size()) != name) {
                ++i;
                continue;
            }
            if (packet[start] == '=' && packet[start + 1] == '"')
                start += 2;
            else if (packet[start] == '>')
                start += 1;
            else {
                ++i;
                continue;
            }
            if (!matchesXmpDate(packet, start)) {
                ++i;
                continue;
            }
            // Fraction digits belong to the field, a time zone does not:
            // "2024-05-01T10:00:00.25+02:00" gives 22 characters.
            qint64 end = start + 19;
            if (end < packet.size() && packet[end] == '.') {
                ++end;
                while (end < packet.size() && isDigit(packet[end]))
                    ++end;
            }
            fields.append({from + start, end - start, Kind::xmpDate});
            i = end;
        }
    }
    return fields;
}

QList<Field> fields(QByteArrayView file, const QString &path)
{
    if (file.size() < 17)
        throw Failure::unsupported(path);
    QList<Field> found;
    if ((file[0] == 'I' && file[1] == 'I') || (file[0] == 'M' && file[1] == 'M')) {
        found = tiffFields(file, 0);
    } else if (file.sliced(4, 4) == "ftyp" && file.sliced(8, 4) == "crx ") {
        for (const qint64 block : cr3TiffBlocks(file))
            if (block + 8 < file.size())
                found.append(tiffFields(file, block));
        found.append(cr3QuickTimeFields(file));
        found.append(cr3StampFields(file));
    } else {
        throw Failure::unsupported(path);
    }
    // Two entries can point at the same bytes, which are to be rewritten once. The first one found
    // stays, with its kind and its `original` mark; TIFF fields come before movie times and
    // stamps.
    QSet<qint64> seen;
    QList<Field> unique;
    for (const Field &field : std::as_const(found))
        if (!seen.contains(field.at)) {
            seen.insert(field.at);
            unique.append(field);
        }
    // captureField relies on this: it dereferences the date field it finds without a test.
    if (std::none_of(unique.begin(), unique.end(), [](const Field &f) { return f.kind == Kind::date; }))
        throw Failure::noDates(path);
    std::stable_sort(unique.begin(), unique.end(), [](const Field &a, const Field &b) { return a.at < b.at; });
    return unique;
}

// The reference points into `fields`, so the list must outlive it. In a list from fields(), the
// first is the one at the lowest offset.
const Field &captureField(const QList<Field> &fields)
{
    const auto original = std::find_if(fields.begin(), fields.end(), [](const Field &f) { return f.kind == Kind::date && f.original; });
    return original != fields.end() ? *original : *std::find_if(fields.begin(), fields.end(), [](const Field &f) { return f.kind == Kind::date; });
}

QString ascii(QByteArrayView file, qint64 offset, qint64 length)
{
    // An offset at or past the end gives an empty string, not a failure; the length must not be
    // negative.
    if (offset < 0 || offset >= file.size())
        return {};
    return QString::fromUtf8(file.sliced(offset, std::min(length, file.size() - offset)));
}

} // namespace RawDates
