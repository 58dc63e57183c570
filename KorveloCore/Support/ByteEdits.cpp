#include "KorveloCore/Support/ByteEdits.h"

#include <algorithm>

bool ByteEdits::replace(qint64 offset, qint64 length, QByteArray bytes)
{
    const auto after = std::upper_bound(m_replacements.begin(), m_replacements.end(), offset,
                                        [](qint64 at, const Replacement &r) { return at < r.offset; });
    if ((after != m_replacements.begin() && (after - 1)->offset + (after - 1)->length > offset)
        || (after != m_replacements.end() && offset + length > after->offset))
        return false;
    m_replacements.insert(after, Replacement{offset, length, std::move(bytes)});
    return true;
}

qint64 ByteEdits::newSize(qint64 oldSize) const
{
    qint64 size = oldSize;
    for (const Replacement &r : m_replacements)
        size += r.bytes.size() - r.length;
    return size;
}

QList<QByteArrayView> ByteEdits::pieces(QByteArrayView old) const
{
    QList<QByteArrayView> pieces;
    qint64 at = 0;
    for (const Replacement &r : m_replacements) {
        if (r.offset > at)
            pieces.append(old.sliced(at, r.offset - at));
        if (!r.bytes.isEmpty())
            pieces.append(r.bytes);
        at = r.offset + r.length;
    }
    if (at < old.size())
        pieces.append(old.sliced(at));
    return pieces;
}

QByteArray ByteEdits::applied(QByteArrayView old) const
{
    QByteArray result;
    result.reserve(newSize(old.size()));
    for (const QByteArrayView piece : pieces(old))
        result += piece;
    return result;
}
