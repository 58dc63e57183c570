#include "KorveloCore/FileFormats/IptcTrailers.h"

#include "KorveloCore/FileFormats/AfcpTrailer.h"
#include "KorveloCore/FileFormats/FotoStationTrailer.h"

namespace IptcTrailers {

std::optional<QByteArrayView> block(QByteArrayView file, qint64 offset)
{
    if (AfcpTrailer::find(file, offset))
        return AfcpTrailer::entry(file, AfcpTrailer::iptcTag, offset);
    return FotoStationTrailer::entry(file, FotoStationTrailer::iptcTag, offset);
}

bool withBlock(QByteArrayView file, const QByteArray &data, ByteEdits &edits)
{
    if (AfcpTrailer::find(file))
        return AfcpTrailer::withEntry(file, AfcpTrailer::iptcTag, data, edits);
    return FotoStationTrailer::withEntry(file, FotoStationTrailer::iptcTag, data, edits);
}

bool sameEntries(QByteArrayView original, QByteArrayView edited, const std::optional<QByteArrayView> &newBlock)
{
    if (AfcpTrailer::find(original))
        return AfcpTrailer::sameEntries(original, edited,
                                        newBlock ? std::optional(AfcpTrailer::Change{AfcpTrailer::iptcTag, *newBlock}) : std::nullopt);
    return FotoStationTrailer::sameEntries(
        original, edited, newBlock ? std::optional(FotoStationTrailer::Change{FotoStationTrailer::iptcTag, *newBlock}) : std::nullopt);
}

QByteArrayView before(QByteArrayView file)
{
    if (const auto afcp = AfcpTrailer::find(file))
        return file.first(afcp->start);
    const auto fotoStation = FotoStationTrailer::find(file);
    return fotoStation ? file.first(fotoStation->start) : file;
}

std::optional<qint64> start(qint64 size, const ReadAt &read)
{
    if (size >= AfcpTrailer::closingSize)
        if (const auto afcp = AfcpTrailer::start(read(size - AfcpTrailer::closingSize, AfcpTrailer::closingSize)))
            return afcp;
    // A FotoStation trailer's records are found one footer at a time, from the last.
    qint64 at = size;
    while (at >= FotoStationTrailer::footerSize) {
        const auto record = FotoStationTrailer::recordSize(read(at - FotoStationTrailer::footerSize, FotoStationTrailer::footerSize));
        if (!record || *record > at)
            break;
        at -= *record;
    }
    return at < size ? std::optional(at) : std::nullopt;
}

} // namespace IptcTrailers
