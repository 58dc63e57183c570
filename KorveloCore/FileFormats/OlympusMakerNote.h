#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// The Olympus maker note of the older layout ("OLYMP\0" and a version, then a directory
// whose offsets count from the Exif TIFF header), as the E-1 and the cameras of its time
// write it. Its Equipment directory (tag 0x2010) is stored as a value of plain bytes, so
// Exiv2 hands it over undecoded and the body's serial number inside goes unread. Pure;
// any thread.
namespace OlympusMakerNote {

// The body's serial number (the Equipment directory's tag 0x0101), trimmed of the blanks
// that pad it. `makerNote` is the note's bytes, which lie at `offset` from the Exif TIFF
// header, in that header's byte order. Absent when the note is of another layout, has no
// Equipment directory or serial, or they do not lie within the note.
std::optional<QString> serialNumber(QByteArrayView makerNote, qint64 offset, bool littleEndian);

} // namespace OlympusMakerNote
