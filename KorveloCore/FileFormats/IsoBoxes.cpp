#include "KorveloCore/FileFormats/IsoBoxes.h"

#include "KorveloCore/Support/ByteReader.h"

#include <algorithm>

namespace IsoBoxes {

std::optional<QList<Box>> children(QByteArrayView data, qint64 from, qint64 to)
{
    if (from < 0 || to > data.size() || from > to)
        return std::nullopt;
    QList<Box> boxes;
    qint64 at = from;
    while (at < to) {
        const auto size32 = ByteReader::be32(data, at);
        if (!size32 || to - at < 8)
            return std::nullopt;
        Box box;
        box.type = data.sliced(at + 4, 4).toByteArray();
        box.offset = at;
        box.header = 8;
        if (*size32 == 1) {
            const auto size64 = ByteReader::be64(data, at + 8);
            if (!size64 || to - at < 16 || *size64 > quint64(to - at))
                return std::nullopt;
            box.header = 16;
            box.size = qint64(*size64);
        } else if (*size32 == 0) {
            box.size = to - at;
            box.toEnd = true;
        } else {
            box.size = qint64(*size32);
        }
        if (box.size < box.header || box.size > to - at)
            return std::nullopt;
        boxes.append(box);
        at = box.end();
    }
    return boxes;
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

bool isHeif(QByteArrayView bytes)
{
    if (bytes.size() < 12 || bytes.sliced(4, 4) != QByteArrayView("ftyp"))
        return false;
    static const QByteArrayView brands[] = {"heic", "heix", "hevc", "heim", "heis", "mif1", "msf1", "avif", "avis"};
    const QByteArrayView major = bytes.sliced(8, 4);
    return std::any_of(std::begin(brands), std::end(brands), [&](QByteArrayView b) { return b == major; });
}

} // namespace IsoBoxes
