/*
 * Finds the preview by reading only the front of the file. read() loads a first piece, locate()
 * steps through it from box to box, picking up the orientation from the moov box on the way, and
 * jpeg() cuts the stream out of the uuid box that locate() settled on. That box may run past the
 * first piece, so locate() reports an end that read() may still have to load up to. A box header
 * that can't be stepped over ends the search with nothing.
 */
#include "KorveloCore/Photos/CR3Preview.h"

#include "KorveloCore/Support/ByteReader.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

namespace CR3Preview {

namespace {

constexpr qint64 firstRead = 524'288;
constexpr qint64 mostRead = 2'097'152;
// The literal ends in a hidden zero byte, so a comparison must give the length 16 itself.
constexpr char previewUserType[] = "\xEA\xF4\x2B\x5E\x1C\x98\x4B\x88\xB9\xFB\xB7\xDC\x40\x6E\x4D\x16";

struct Box
{
    // Counts the header too, so offset plus size is where the next box starts.
    qint64 size = 0;
    qint64 header = 8;
    QByteArrayView type;
};

// The box header at `offset`, or nothing when its size field ends the walk: 0 (to the end
// of the file) and 2 to 7 are not sizes this walk can step over.
std::optional<Box> boxAt(QByteArrayView head, qint64 offset)
{
    const auto size = ByteReader::be32(head, offset);
    if (!size)
        return std::nullopt;
    // sliced() needs the four type bytes to be there; locate() checks for all eight before it
    // calls.
    Box box{*size, 8, head.sliced(offset + 4, 4)};
    // A size of 1 means the real one follows the type as 64 bits. The header is then 16 bytes
    // long, and a smaller size could not even cover it.
    if (*size == 1) {
        const auto large = ByteReader::be64(head, offset + 8);
        if (!large || *large < 16 || *large > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        box.size = qint64(*large);
        box.header = 16;
    } else if (*size < 8) {
        return std::nullopt;
    }
    return box;
}

// Searches the box's bytes for the marker instead of walking the boxes nested in it. Gives -1
// without a marker and 1 when the structure behind it has no usable tag.
int orientationInMovie(QByteArrayView head, qint64 start, qint64 end)
{
    const qint64 stop = std::min(end, qint64(head.size()));
    const qsizetype at = head.first(stop).indexOf(QByteArrayView("CMT1"), start);
    if (at < 0)
        return -1;
    return tiffOrientation(head, at + 4).value_or(1);
}

} // namespace

std::optional<Location> locate(QByteArrayView head)
{
    if (head.size() < 16 || !ByteReader::hasBytes(head, 4, "ftyp"))
        return std::nullopt;
    int orientation = 1;
    qint64 offset = 0;
    while (ByteReader::fits(head, offset, 8)) {
        const auto box = boxAt(head, offset);
        if (!box)
            return std::nullopt;
        // Tested before the addition, because signed overflow is undefined.
        if (box->size > std::numeric_limits<qint64>::max() - offset)
            return std::nullopt;
        const qint64 end = offset + box->size;
        if (box->type == QByteArrayView("moov")) {
            if (const int found = orientationInMovie(head, offset, end); found > 0)
                orientation = found;
        } else if (box->type == QByteArrayView("uuid")) {
            const qint64 userType = offset + box->header;
            if (!ByteReader::fits(head, userType, 16))
                return std::nullopt;
            if (head.sliced(userType, 16) == QByteArrayView(previewUserType, 16)) {
                if (end > mostRead)
                    return std::nullopt;
                // The end may lie beyond `head`. A box at 30000 of size 600000 with an 8-byte
                // header gives 30024 and 630000, so read() fetches another 105712 bytes.
                return Location{orientation, userType + 16, end};
            }
        } else if (box->type == QByteArrayView("mdat")) {
            return std::nullopt;
        }
        offset = end;
    }
    return std::nullopt;
}

std::optional<QByteArray> jpeg(QByteArrayView file, qint64 from, qint64 to)
{
    if (from < 0 || to > file.size() || from >= to)
        return std::nullopt;
    const QByteArrayView box = file.first(to);
    const qsizetype start = box.indexOf(QByteArrayView("\xFF\xD8\xFF"), from);
    if (start < 0)
        return std::nullopt;
    // The last end marker in the box, since a thumbnail embedded in the preview brings an earlier
    // one of its own.
    const qsizetype end = box.lastIndexOf(QByteArrayView("\xFF\xD9"));
    if (end < start)
        return std::nullopt;
    return box.sliced(start, end + 2 - start).toByteArray();
}

std::optional<int> tiffOrientation(QByteArrayView data, qint64 at)
{
    if (!ByteReader::fits(data, at, 8))
        return std::nullopt;
    const bool little = data[at] == 'I' && data[at + 1] == 'I';
    const auto ifdOffset = ByteReader::u32(data, at + 4, little);
    // The stored offset counts from the TIFF header, not from the start of `data`.
    const qint64 ifd = at + qint64(*ifdOffset);
    const auto count = ByteReader::u16(data, ifd, little);
    if (!count || *count == 0 || *count > 999)
        return std::nullopt;
    for (int i = 0; i < *count; ++i) {
        const qint64 entry = ifd + 2 + 12 * qint64(i);
        const auto tag = ByteReader::u16(data, entry, little);
        if (!tag)
            return std::nullopt;
        if (*tag != 0x0112)
            continue;
        // The value sits 8 bytes into its 12-byte entry. With the directory at 8, the third entry
        // starts at 34 and its value at 42.
        const auto value = ByteReader::u16(data, entry + 8, little);
        if (value && *value >= 1 && *value <= 8)
            return int(*value);
    }
    return std::nullopt;
}

std::optional<Found> read(const QString &path)
{
    if (QFileInfo(path).suffix().toLower() != QLatin1String("cr3"))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(firstRead);
    const auto location = locate(bytes);
    if (!location)
        return std::nullopt;
    if (location->end > bytes.size()) {
        const qint64 missing = location->end - bytes.size();
        const QByteArray more = file.read(missing);
        if (more.size() != missing)
            return std::nullopt;
        bytes += more;
    }
    const auto stream = jpeg(bytes, location->dataStart, location->end);
    if (!stream)
        return std::nullopt;
    return Found{*stream, location->orientation};
}

} // namespace CR3Preview
