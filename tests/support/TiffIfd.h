#pragma once

#include <QByteArray>
#include <QString>

#include <map>

// One image file directory of a little-endian TIFF structure (the body of an Exif
// segment), written by hand so fixtures can hold exactly the tags a test wants. Values
// longer than four bytes go in a data area right after the directory.
class TiffIfd
{
public:
    // Each setter replaces an earlier value of the same tag.
    void setAscii(quint16 tag, const QString &text);
    void setShort(quint16 tag, quint16 value);
    void setLong(quint16 tag, quint32 value);
    void setUndefined(quint16 tag, const QByteArray &bytes);

    // Bytes of the directory and its data area; independent of the values, so offsets of
    // the parts that follow can be worked out before pointer tags are set.
    quint32 length() const;
    // The directory and its data area as they stand at `offset` from the start of the
    // TIFF header, pointing to the next directory at `next` (0 for none).
    QByteArray bytes(quint32 offset, quint32 next) const;

    // "II", 42 and the offset 8 of the first directory.
    static QByteArray header();

private:
    struct Entry
    {
        quint16 type;
        quint32 count;
        QByteArray value; // little-endian, as stored
    };

    void set(quint16 tag, quint16 type, quint32 count, const QByteArray &value);

    std::map<quint16, Entry> m_entries; // kept in tag order, as TIFF requires
};
