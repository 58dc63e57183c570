#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The byte-level readers behind CameraRating: TIFF structures (IFDs, the Exif IFD and the
// maker notes of Sony and Fujifilm) in a buffer that holds the first part of a file. Every
// read is checked against the buffer; anything out of bounds reads as absent.
namespace CameraRating {

// A TIFF structure whose header lies at `header`; IFD and value offsets count from there.
class Tiff
{
public:
    struct Entry
    {
        quint16 tag;
        quint16 type;
        quint32 count;
        qint64 field; // absolute position of the 4-byte value field
    };

    Tiff(const QByteArray &bytes, qint64 header);

    std::optional<quint16> u16(qint64 position) const;
    std::optional<quint32> u32(qint64 position) const;
    // The IFD at an absolute position; empty when its count is 0, 1000 or more, or it does
    // not lie wholly in the buffer.
    QList<Entry> entries(qint64 position) const;

    // The Rating tag of IFD0 or IFD1, else the maker note's rating; 0 when a rating field
    // was found but gave no stars, absent when none was found.
    std::optional<int> rating() const;

private:
    std::optional<int> sonyRating(qint64 position) const;
    std::optional<int> makerNoteRating(qint64 position, const QString &make) const;
    std::optional<quint32> integerValue(const Entry &entry) const;

    const QByteArray &m_bytes;
    qint64 m_header;
    bool m_littleEndian;
};

// The Fujifilm maker note's own IFD, always little-endian. The rating of the first entry
// with `tag` and a count of 1; absent when there is none or it lies above 5.
std::optional<int> littleIfdRating(const QByteArray &bytes, qint64 position, quint16 tag);

// "II*\0" or "MM\0*" at the position (8 bytes needed).
bool isTiffHeader(const QByteArray &bytes, qint64 position);
// The RAW formats' own magic in place of 42: "IIRO", "IIRS", "MMOR", "IIU\0".
bool isOddTiffHeader(const QByteArray &bytes, qint64 position);

} // namespace CameraRating
