#include "KorveloCore/FileFormats/FotoStationTrailer.h"

#include "KorveloCore/FileFormats/TrailerEntries.h"
#include "KorveloCore/Support/ByteReader.h"

#include <algorithm>

namespace FotoStationTrailer {

namespace {

const QByteArrayView fotoStationSignature("\xA1\xB2\xC3\xD4", 4);

QByteArray fotoStationFooter(quint16 tag, quint32 size)
{
    QByteArray out;
    out += char(tag >> 8);
    out += char(tag);
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char(size >> shift);
    return out + fotoStationSignature.toByteArray();
}

} // namespace

std::optional<qint64> recordSize(QByteArrayView lastBytes)
{
    const qint64 at = lastBytes.size() - footerSize;
    if (at < 0 || !ByteReader::hasBytes(lastBytes, at + 6, fotoStationSignature))
        return std::nullopt;
    const auto size = ByteReader::be32(lastBytes, at + 2);
    return size && *size >= footerSize ? std::optional<qint64>(*size) : std::nullopt;
}

std::optional<Trailer> find(QByteArrayView file, qint64 offset)
{
    Trailer trailer;
    qint64 end = file.size(); // within `file`
    // Records are read from the last one back; the first bytes that close no record end
    // the trailer.
    while (const auto size = recordSize(file.first(end))) {
        if (*size > end)
            break;
        const auto tag = ByteReader::be16(file, end - footerSize);
        end -= *size;
        trailer.entries.prepend({*tag, offset + end, *size - footerSize});
    }
    if (trailer.entries.isEmpty())
        return std::nullopt;
    trailer.start = offset + end;
    return trailer;
}

std::optional<QByteArrayView> entry(QByteArrayView file, quint16 tag, qint64 offset)
{
    const auto trailer = find(file, offset);
    const Entry *found = trailer ? TrailerEntries::firstWith(trailer->entries, tag) : nullptr;
    return found ? std::optional(file.sliced(found->offset - offset, found->size)) : std::nullopt;
}

bool withEntry(QByteArrayView file, quint16 tag, const QByteArray &data, ByteEdits &edits)
{
    const auto trailer = find(file);
    const Entry *changed = trailer ? TrailerEntries::firstWith(trailer->entries, tag) : nullptr;
    if (!changed || qint64(data.size()) + footerSize > qint64(0xFFFFFFFF))
        return false;
    const auto &replacements = edits.replacements();
    if (!std::all_of(replacements.begin(), replacements.end(),
                     [&](const ByteEdits::Replacement &r) { return r.offset + r.length <= trailer->start; }))
        return false;
    const QByteArray record = data + fotoStationFooter(tag, quint32(data.size() + footerSize));
    ByteEdits laidOut = edits;
    if (!laidOut.replace(changed->offset, changed->size + footerSize, record))
        return false;
    edits = std::move(laidOut);
    return true;
}

bool sameEntries(QByteArrayView original, QByteArrayView edited, const std::optional<Change> &change)
{
    return TrailerEntries::same(original, find(original), edited, find(edited), change);
}

} // namespace FotoStationTrailer
