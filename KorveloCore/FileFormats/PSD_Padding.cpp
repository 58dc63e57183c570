/*
 * Refits an XMP packet to an exact length by trimming and refilling the whitespace before its end
 * marker; a packet without that marker passes only when it already has the right size.
 */
#include "KorveloCore/FileFormats/PSD.h"

namespace PSD {

std::optional<QByteArray> padded(QByteArrayView packet, qint64 length)
{
    if (packet.size() == length)
        return packet.toByteArray();
    const qsizetype trailer = packet.lastIndexOf(QByteArrayView("<?xpacket end"));
    if (trailer < 0)
        return std::nullopt;
    qsizetype body = trailer;
    while (body > 0 && QByteArrayView(" \t\r\n").contains(packet[body - 1]))
        --body;
    // The 1 is the newline: a body of 500 and a trailer of 19 need 520 bytes.
    const qint64 fixed = body + 1 + (packet.size() - trailer);
    if (fixed > length)
        return std::nullopt;
    QByteArray result;
    result.reserve(length);
    result += packet.first(body);
    result += '\n';
    for (qint64 i = 1; i <= length - fixed; ++i)
        result += i % 100 == 0 ? '\n' : ' ';
    result += packet.sliced(trailer);
    return result;
}

} // namespace PSD
