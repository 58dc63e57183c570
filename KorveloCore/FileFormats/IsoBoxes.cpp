#include "KorveloCore/FileFormats/IsoBoxes.h"

#include "KorveloCore/Support/ByteReader.h"

#include <algorithm>

namespace IsoBoxes {

std::optional<Box> headerAt(QByteArrayView head, qint64 offset, qint64 room)
{
    const auto size32 = ByteReader::be32(head, 0);
    if (!size32 || room < 8 || head.size() < 8)
        return std::nullopt;
    Box box;
    box.type = head.sliced(4, 4).toByteArray();
    box.offset = offset;
    box.header = 8;
    if (*size32 == 1) {
        const auto size64 = ByteReader::be64(head, 8);
        if (!size64 || room < 16 || *size64 > quint64(room))
            return std::nullopt;
        box.header = 16;
        box.size = qint64(*size64);
    } else if (*size32 == 0) {
        box.size = room;
        box.toEnd = true;
    } else {
        box.size = qint64(*size32);
    }
    if (box.size < box.header || box.size > room)
        return std::nullopt;
    return box;
}

std::optional<QList<Box>> children(QByteArrayView data, qint64 from, qint64 to)
{
    if (from < 0 || to > data.size() || from > to)
        return std::nullopt;
    const Walk found = walk([&](qint64 offset, qint64 length) { return data.sliced(offset, std::min(length, to - offset)).toByteArray(); },
                            from, to);
    return found.intact ? std::optional<QList<Box>>(found.boxes) : std::nullopt;
}

Walk walk(const ReadAt &read, qint64 from, qint64 to)
{
    constexpr qint64 longestHeader = 16;
    // Far more than any container of a real file holds; a file of nothing but empty boxes
    // must not make the list outgrow memory.
    constexpr qsizetype mostBoxes = qsizetype(1) << 20;
    Walk found;
    for (qint64 at = from; at < to;) {
        const auto box = found.boxes.size() < mostBoxes ? headerAt(read(at, std::min(longestHeader, to - at)), at, to - at) : std::nullopt;
        if (!box) {
            found.intact = false;
            break;
        }
        found.boxes.append(*box);
        at = box->end();
    }
    return found;
}

const Box *find(const QList<Box> &boxes, QByteArrayView type)
{
    const auto it = std::find_if(boxes.begin(), boxes.end(), [&](const Box &box) { return box.type == type; });
    return it == boxes.end() ? nullptr : &*it;
}

QByteArray header(QByteArrayView type, qint64 payloadSize)
{
    const auto be = [](quint64 value, int bytes) {
        QByteArray out(bytes, '\0');
        for (int i = 0; i < bytes; ++i)
            out[i] = char(value >> (8 * (bytes - 1 - i)));
        return out;
    };
    if (payloadSize + 8 <= qint64(0xFFFFFFFF))
        return be(quint64(payloadSize + 8), 4) + type.toByteArray();
    return be(1, 4) + type.toByteArray() + be(quint64(payloadSize + 16), 8);
}

bool beginsWithFileType(QByteArrayView bytes)
{
    return bytes.size() >= 8 && bytes.sliced(4, 4) == QByteArrayView("ftyp");
}

bool isHeif(QByteArrayView bytes)
{
    if (bytes.size() < 12 || !beginsWithFileType(bytes))
        return false;
    static const QByteArrayView brands[] = {"heic", "heix", "hevc", "heim", "heis", "mif1", "msf1", "avif", "avis"};
    const QByteArrayView major = bytes.sliced(8, 4);
    return std::any_of(std::begin(brands), std::end(brands), [&](QByteArrayView b) { return b == major; });
}

} // namespace IsoBoxes
