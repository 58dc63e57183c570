#pragma once

#include <QByteArray>
#include <QtEndian>

// Camera-like JPEG files with a Multi-Picture (MPF) segment, as tests and benchmarks need
// them. Header only, so the benchmarks use it without linking the test support library.
namespace MultiPictureFile {

namespace Detail {

inline QByteArray le16(quint16 v)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(v, bytes.data());
    return bytes;
}

inline QByteArray le32(quint32 v)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(v, bytes.data());
    return bytes;
}

} // namespace Detail

// `jpeg` with an MPF segment right after its SOI listing the main image and `extra`,
// appended after the main image as cameras do. `type` is the extra image's MP type code
// (0x010001: a large thumbnail); `offsetShift` moves its recorded offset, to damage it.
inline QByteArray withExtraImage(const QByteArray &jpeg, const QByteArray &extra, quint32 type = 0x010001,
                                 qint64 offsetShift = 0)
{
    using Detail::le16;
    using Detail::le32;
    const int entriesAt = 8 + 2 + 3 * 12 + 4;
    QByteArray mp = QByteArray("II*\0", 4) + le32(8) + le16(3);
    mp += le16(0xB000) + le16(7) + le32(4) + QByteArray("0100");
    mp += le16(0xB001) + le16(4) + le32(1) + le32(2);
    mp += le16(0xB002) + le16(7) + le32(32) + le32(entriesAt);
    mp += le32(0);
    const qint64 base = 2 + 4 + 4; // SOI, APP2 marker and length, "MPF\0"
    const qint64 mainSize = jpeg.size() + 4 + 4 + mp.size() + 32;
    mp += le32(0x20030000) + le32(quint32(mainSize)) + le32(0) + le32(0);
    mp += le32(type) + le32(quint32(extra.size())) + le32(quint32(mainSize - base + offsetShift)) + le32(0);
    const QByteArray payload = QByteArray("MPF\0", 4) + mp;
    const int length = int(payload.size()) + 2;
    const QByteArray app2 = QByteArray("\xFF\xE2") + char(length >> 8) + char(length & 0xFF) + payload;
    return jpeg.first(2) + app2 + jpeg.sliced(2) + extra;
}

} // namespace MultiPictureFile
