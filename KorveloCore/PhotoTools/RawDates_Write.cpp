#include "KorveloCore/PhotoTools/RawDates.h"

#include "KorveloCore/Support/ReadBuffer.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"
#include "Platform/Files/FileDescriptor.h"
#include "Platform/Files/FileSystemFaults.h"
#include "Platform/Errors/SystemError.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace RawDates {

namespace {

QString nameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString leadingDigits(const QString &text)
{
    qsizetype n = 0;
    while (n < text.size() && text[n].isDigit() && text[n].unicode() < 128)
        ++n;
    return text.first(n);
}

bool allDigits(const QString &text)
{
    return leadingDigits(text).size() == text.size();
}

// The digits cut or padded with zeros to `count`.
QString digits(const QString &fraction, qsizetype count)
{
    return (fraction + QString(count, QLatin1Char('0'))).first(count);
}

// In UTC, so that no wall-clock time falls in a daylight-saving gap: only the difference
// between two times is used.
QDateTime parse(const QString &date)
{
    const QDate day = QDate::fromString(date.first(std::min<qsizetype>(10, date.size())), QStringLiteral("yyyy:MM:dd"));
    const QTime time = QTime::fromString(date.mid(11), QStringLiteral("HH:mm:ss"));
    return day.isValid() && time.isValid() ? QDateTime(day, time, QTimeZone::utc()) : QDateTime();
}

// The first 19 characters of an XMP date in the EXIF form ("2024-05-01T10:00:00" gives
// "2024:05:01 10:00:00").
QString exifForm(const QString &xmpDate)
{
    QString text = xmpDate.first(std::min<qsizetype>(19, xmpDate.size()));
    if (text.size() == 19) {
        text[4] = text[7] = QLatin1Char(':');
        text[10] = QLatin1Char(' ');
    }
    return text;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// What a file's fields hold and what they are to hold.
class Rewrite
{
public:
    Rewrite(const QString &path, QByteArrayView file, const QString &captured, const QString &date, const QString &fraction,
            qint64 shift)
        : m_path(path), m_file(file), m_captured(captured), m_date(date), m_fraction(fraction), m_shift(shift)
    {
    }

    // The field's new bytes; none to leave it as it is. Throws unexpected.
    std::optional<QByteArray> bytes(const Field &field) const
    {
        const QString now = ascii(m_file, field.at, field.length);
        switch (field.kind) {
        case Kind::date: {
            static const QRegularExpression pattern(QStringLiteral("^\\d{4}:\\d\\d:\\d\\d \\d\\d:\\d\\d:\\d\\d"));
            if (!pattern.match(now).hasMatch())
                throw Failure::unexpected(m_path, QStringLiteral("a date field reads ") + quoted(now));
            return moved(now).toLatin1();
        }
        case Kind::subsec: {
            const qsizetype count = leadingDigits(now).size();
            if (count == 0)
                throw Failure::unexpected(m_path, QStringLiteral("a fraction-of-a-second field reads ") + quoted(now));
            return digits(m_fraction, count).toLatin1();
        }
        case Kind::xmpDate: {
            QString text = moved(exifForm(now));
            text[4] = text[7] = QLatin1Char('-');
            text[10] = QLatin1Char('T');
            if (field.length >= 21)
                text += QLatin1Char('.') + digits(m_fraction, field.length - 20);
            return text.toLatin1();
        }
        case Kind::quickTime:
            return movieTime(field);
        case Kind::canonStamp:
            return stamp();
        }
        return std::nullopt;
    }

private:
    // The new date for a date that reads `old`: the new capture date where it held the
    // capture time, else its own time moved by the shift (as it was when none parses).
    QString moved(const QString &old) const
    {
        if (old == m_captured)
            return m_date;
        const QDateTime own = parse(old);
        return own.isValid() ? own.addSecs(m_shift).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")) : m_date;
    }

    std::optional<QByteArray> movieTime(const Field &field) const
    {
        quint64 value = 0;
        for (qint64 i = 0; i < field.length; ++i)
            value = (value << 8) | quint8(m_file[field.at + i]);
        if (value == 0)
            return std::nullopt;
        value += quint64(m_shift);
        QByteArray bytes(field.length, '\0');
        for (qint64 i = field.length - 1; i >= 0; --i, value >>= 8)
            bytes[i] = char(value & 0xFF);
        return bytes;
    }

    std::optional<QByteArray> stamp() const
    {
        static const QRegularExpression separators(QStringLiteral("[: ]"));
        const QStringList parts = m_date.split(separators);
        if (parts.size() != 6)
            return std::nullopt;
        const int year = parts[0].toInt();
        QByteArray bytes;
        bytes.append(char(year & 0xFF)).append(char(year >> 8));
        for (qsizetype i = 1; i < 6; ++i)
            bytes.append(char(parts[i].toInt()));
        return bytes.append(char(digits(m_fraction, 2).toInt()));
    }

    const QString &m_path;
    QByteArrayView m_file;
    const QString &m_captured;
    const QString &m_date;
    const QString &m_fraction;
    qint64 m_shift;
};

// One field's bytes as the file holds them and as they are to be.
struct Patch
{
    Field field;
    QByteArray before;
    QByteArray after;
};

// The whole file, in a buffer each thread keeps for its next file: a RAW runs to tens of
// megabytes, and fresh memory for every one costs a page fault each 4 KB, which on a
// run of hundreds takes longer than the reads themselves. Valid until the thread's next
// call.
QByteArray &readWhole(const QString &path)
{
    thread_local ReadBuffer buffer(0); // read in place only, which keeps it whatever its size
    const FileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (!file.isOpen() || ::fstat(file.get(), &status) != 0)
        throw Failure::fileFailed(path, errno);
    errno = 0;
    QByteArray &bytes = buffer.readInPlace(file.get(), 0, qsizetype(status.st_size));
    // Short when a read failed, or when something else is writing the file.
    if (bytes.size() != status.st_size)
        throw Failure::fileFailed(path, errno ? errno : EIO);
    return bytes;
}

// Writes each patch's bytes, its new ones or its old, where its field lies and flushes
// them; the errno value of the first failure, 0 when they are on the medium.
int put(const QString &path, const QList<Patch> &patches, QByteArray Patch::*side)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno;
    int error = 0;
    for (const Patch &patch : patches) {
        const FileSystemFaults::Hooks *hooks = FileSystemFaults::current();
        error = hooks && hooks->inPlaceWrite ? hooks->inPlaceWrite(path) : 0;
        const QByteArray &bytes = patch.*side;
        for (qint64 done = 0; error == 0 && done < bytes.size();) {
            const ssize_t written = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), patch.field.at + done);
            if (written < 0 && errno != EINTR)
                error = errno;
            done += std::max<ssize_t>(written, 0);
        }
        if (error)
            break;
    }
    if (error == 0) {
        FileSystemFaults::observe(FileSystemFaults::Call::fdatasync, fd);
        if (::fdatasync(fd) != 0)
            error = errno;
    }
    ::close(fd);
    return error;
}

std::optional<timespec> modificationTime(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status.st_mtim;
}

void setModificationTime(const QString &path, const std::optional<timespec> &modified)
{
    if (!modified)
        return;
    const timespec times[2] = {{0, UTIME_OMIT}, *modified};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

// Whether the file as its medium holds it is `contents`, past the page cache.
bool readsBack(const QString &path, QByteArrayView contents)
{
    try {
        return VerifiedCopy::holdsOnDisk(path, contents);
    } catch (const VerifiedCopy::Failure &failure) {
        throw Failure::fileFailed(path, failure.error());
    }
}

} // namespace

Failure::Failure(Reason reason, const QString &sentence) : Korvelo::Error(sentence), m_reason(reason) {}

Failure Failure::unsupported(const QString &path)
{
    return Failure(Reason::unsupported, nameOf(path) + QStringLiteral(": this kind of RAW can't have its time written in (the sidecar has it)"));
}

Failure Failure::noDates(const QString &path)
{
    return Failure(Reason::noDates, nameOf(path) + QStringLiteral(": no date fields found"));
}

Failure Failure::unexpected(const QString &path, const QString &why)
{
    return Failure(Reason::unexpected, nameOf(path) + QStringLiteral(": ") + why + QStringLiteral(", left as it was"));
}

Failure Failure::checkFailed(const QString &path)
{
    return Failure(Reason::checkFailed, nameOf(path) + QStringLiteral(": didn't read back as expected, put back as it was"));
}

Failure Failure::fileFailed(const QString &path, int error, bool mayBeChanged)
{
    const QString state = mayBeChanged ? QStringLiteral(", and its old time couldn't be put back: it may be changed")
                                       : QStringLiteral(", left as it was");
    return Failure(Reason::fileFailed, nameOf(path) + QStringLiteral(": ") + SystemError::describe(error) + state);
}

std::optional<Time> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return std::nullopt;
    const uchar *mapped = file.map(0, file.size());
    if (!mapped)
        return std::nullopt;
    const QByteArrayView bytes(mapped, file.size());
    try {
        const QList<Field> found = fields(bytes, path);
        Time time{ascii(bytes, captureField(found).at, 19), QString()};
        for (const Field &field : found) {
            if (field.kind == Kind::subsec) {
                const QString run = leadingDigits(ascii(bytes, field.at, field.length));
                if (run.size() > time.subsec.size())
                    time.subsec = run;
            }
        }
        return time;
    } catch (const Failure &) {
        return std::nullopt;
    }
}

QString write(const QString &path, const QString &date, const QString &fraction)
{
    static const QRegularExpression datePattern(QStringLiteral("^\\d{4}:\\d\\d:\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    const Failure badTime = Failure::unexpected(path, QStringLiteral("bad new time ") + date + QLatin1Char('.') + fraction);
    if (date.size() != 19 || !datePattern.match(date).hasMatch() || fraction.isEmpty() || fraction.size() > 6 || !allDigits(fraction))
        throw badTime;
    QByteArray &file = readWhole(path);
    const QList<Field> found = fields(file, path);
    const QString oldDate = ascii(file, captureField(found).at, 19);
    QString oldFraction = QStringLiteral("0");
    for (const Field &field : found) {
        const QString run = field.kind == Kind::subsec ? leadingDigits(ascii(file, field.at, field.length)) : QString();
        if (!run.isEmpty() && (run.size() > oldFraction.size() || oldFraction == QStringLiteral("0")))
            oldFraction = run;
    }
    const QString cameraTime = oldDate + QLatin1Char('.') + oldFraction;
    const QDateTime before = parse(oldDate);
    if (!before.isValid())
        throw Failure::unexpected(path, QStringLiteral("a date field reads ") + quoted(oldDate));
    const QDateTime after = parse(date);
    if (!after.isValid())
        throw badTime;

    const Rewrite rewrite(path, file, oldDate, date, fraction, before.secsTo(after));
    QList<Patch> patches;
    for (const Field &field : found) {
        std::optional<QByteArray> bytes = rewrite.bytes(field);
        if (!bytes)
            continue;
        if (bytes->size() != field.length)
            throw Failure::unexpected(path, QStringLiteral("a new value wouldn't fit"));
        QByteArray held = file.sliced(field.at, field.length);
        if (held != *bytes)
            patches.append({field, std::move(held), *std::move(bytes)});
    }
    if (patches.isEmpty())
        return cameraTime;

    // A put that fails part-way would leave the file with two times and no log line to
    // undo it: the old bytes go back whatever went wrong.
    const std::optional<timespec> modified = modificationTime(path);
    if (const int error = put(path, patches, &Patch::after)) {
        const bool restored = put(path, patches, &Patch::before) == 0;
        setModificationTime(path, modified);
        throw Failure::fileFailed(path, error, !restored);
    }
    setModificationTime(path, modified);
    // The buffer becomes what the medium should now hold.
    for (const Patch &patch : patches)
        std::memcpy(file.data() + patch.field.at, patch.after.constData(), size_t(patch.field.length));
    if (!readsBack(path, file)) {
        put(path, patches, &Patch::before);
        setModificationTime(path, modified);
        throw Failure::checkFailed(path);
    }
    return cameraTime;
}

} // namespace RawDates
