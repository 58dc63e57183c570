#pragma once

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <utility>

// JPEG files ending with an AFCP trailer, as newsroom programs append them. Header only.
namespace AfcpFile {

// `file` with a little-endian AFCP trailer holding `entries` (a four-letter tag and its
// data each) in their order; every offset counts from the start of the file.
inline QByteArray withTrailer(const QByteArray &file, const QList<std::pair<QByteArray, QByteArray>> &entries)
{
    const auto le = [](quint32 value, int bytes) {
        QByteArray encoded(4, '\0');
        qToLittleEndian(value, encoded.data());
        return encoded.first(bytes);
    };
    const auto start = quint32(file.size());
    quint32 data = start + 12 + 12 * quint32(entries.size());
    QByteArray directory = "AXS*" + le(1, 2) + le(quint32(entries.size()), 2) + QByteArray(4, '\0');
    QByteArray payload;
    for (const auto &[tag, bytes] : entries) {
        directory += tag + le(quint32(bytes.size()), 4) + le(data, 4);
        payload += bytes;
        data += quint32(bytes.size());
    }
    return file + directory + payload + "AXS*" + le(start, 4) + QByteArray(4, '\0');
}

} // namespace AfcpFile
