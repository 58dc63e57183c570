#pragma once

#include "Platform/Errors/Error.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// The capture time stored inside a RAW file: every byte range that holds a date, a
// fraction of a second or a time stamp, found without parsing the file fully, and
// rewritten in place so that nothing else in the file changes. TIFF-based RAWs (the file
// starts "II" or "MM") and Canon's CR3 are supported; any other file keeps its time in
// its sidecar only.
namespace RawDates {

enum class Kind {
    date,       // "YYYY:MM:DD HH:MM:SS" of DateTime, DateTimeOriginal, DateTimeDigitized
    subsec,     // the digits of a SubSecTime tag, without its NUL
    xmpDate,    // "YYYY-MM-DDTHH:MM:SS", maybe "." and digits, in an XMP packet
    quickTime,  // big-endian seconds since 1904 of a CR3's movie, track or media header
    canonStamp, // year (LE16), month, day, hour, minute, second, hundredths of a CR3 record
};

struct Field
{
    qint64 at = 0; // from the start of the file
    qint64 length = 0;
    Kind kind = Kind::date;
    bool original = false; // a DateTimeOriginal: the time the camera took the photo

    bool operator==(const Field &) const = default;
};

// The failure of the locating and the writing; its sentence starts with the file's name.
class Failure : public Korvelo::Error
{
public:
    enum class Reason { unsupported, noDates, unexpected, checkFailed, fileFailed };

    static Failure unsupported(const QString &path);
    static Failure noDates(const QString &path);
    // "name: <why>, left as it was"
    static Failure unexpected(const QString &path, const QString &why);
    static Failure checkFailed(const QString &path);
    // A file error (errno value); `mayBeChanged` when the old bytes could not be put back.
    static Failure fileFailed(const QString &path, int error, bool mayBeChanged = false);

    Reason reason() const noexcept { return m_reason; }

private:
    Failure(Reason reason, const QString &sentence);

    Reason m_reason;
};

// Every capture-time field of the file, sorted by offset, none sharing an offset. Throws
// unsupported for a file that is neither TIFF-based nor a CR3 (or under 17 bytes), and
// noDates when no `date` field is found. Malformed structures are skipped, never read
// past. Pure; any thread.
QList<Field> fields(QByteArrayView file, const QString &path);

// The fields of the TIFF structure whose header lies at `base`.
QList<Field> tiffFields(QByteArrayView file, qint64 base);
// The offsets of the TIFF structures of a CR3's Canon metadata box (CMT1, CMT2).
QList<qint64> cr3TiffBlocks(QByteArrayView file);
// A CR3's movie, track and media header times.
QList<Field> cr3QuickTimeFields(QByteArrayView file);
// The time-stamp records of a CR3's first timed-metadata sample.
QList<Field> cr3StampFields(QByteArrayView file);
// The XMP dates of a packet of `length` bytes at `from`.
QList<Field> xmpFields(QByteArrayView file, qint64 from, qint64 length);

// The bytes from `offset` on, cut at the buffer's end, as UTF-8 with invalid sequences
// replaced.
QString ascii(QByteArrayView file, qint64 offset, qint64 length);

// The field of the time the photo was taken: the first DateTimeOriginal, else the first
// date field. `fields` holds a date field, as fields() answers.
const Field &captureField(const QList<Field> &fields);

// The capture time a RAW carries: its capture field's date, and the longest leading run
// of digits among its fraction fields (empty when none).
struct Time
{
    QString date;
    QString subsec;
};
// None when the file can't be read or has no fields.
std::optional<Time> read(const QString &path);

// Writes `date` ("YYYY:MM:DD HH:MM:SS") and `fraction` (1 to 6 digits) into every field of
// the file in place, keeps its modification time, and reads the whole file back past the
// page cache. A date field holding another time than the capture field's (a modification
// time an editor wrote later) moves by as much as the capture time does, so writing the
// old time back restores it too. Returns the time the file held before ("date.fraction",
// the camera's time the first time). Throws Failure and leaves the file as it was: every refusal comes
// before a byte is written, a failed read-back or write puts the old bytes back (a file
// whose old bytes can't be put back is said to be maybe changed).
QString write(const QString &path, const QString &date, const QString &fraction);

} // namespace RawDates
