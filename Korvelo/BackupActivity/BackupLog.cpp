/*
 * Keeps a text log per project and turns entries into lines and back. append() formats an entry
 * with line() and writes it through a raw descriptor; read() loads the whole file and hands it to
 * parse(), which decodes it and has entryOf() take each line apart. file() names the log for
 * append(), read() and remove() alike, so all three need the same project text to reach the same
 * history.
 */
#include "Korvelo/BackupActivity/BackupLog.h"

#include "Korvelo/BackupActivity/BackupActivityLogging.h"
#include "KorveloCore/Support/AppPaths.h"
#include "KorveloCore/Support/DateText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace BackupLog {

namespace {

const QString okText = QStringLiteral("ok");
const QString retryField = QStringLiteral("retry");

// The shortest decimal text that reads back to the same double, always with a point, so
// other readers of the file see the same instant to the last bit.
QByteArray seconds(const QDateTime &at)
{
    // Milliseconds become the fraction: 1500 ms is written as "1.5" and 2000 ms as "2.0".
    const double value = double(at.toMSecsSinceEpoch()) / 1000.0;
    std::array<char, 64> text{};
    // A millisecond count divided by 1000 has at most 16 digits before the point, so fixed
    // notation fits the 64 characters.
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    QByteArray written(text.data(), result.ptr - text.data());
    if (!written.contains('.'))
        written += ".0";
    return written;
}

QString oneLine(QString label)
{
    for (QChar &c : label) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return label;
}

// A decimal integer with an optional sign; 0 for anything else, grouping included.
qint64 countOf(const QString &field)
{
    const QString digits = field.startsWith(u'+') ? field.mid(1) : field;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    // One "+" is already taken off and toLongLong() would accept another, so "++5" is turned into
    // 0 here.
    return ok && !digits.startsWith(u'+') ? value : 0;
}

std::optional<Entry> entryOf(const QString &line)
{
    const QStringList fields = line.split(u'\t');
    if (fields.size() < 6)
        return std::nullopt;
    bool ok = false;
    const double at = fields[0].toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // The values follow the order of Entry's members, not of the line, hence field 5 before field
    // 3. Rounding matters because the product can land a hair below a whole millisecond, and
    // cutting it off would lose one. Any status other than "ok" reads as failed.
    return Entry{QDateTime::fromMSecsSinceEpoch(qint64(std::llround(at * 1000.0)), Qt::UTC),
                 fields[1] == okText, fields[5], countOf(fields[3]), countOf(fields[4]), fields[2],
                 fields.size() > 6 && fields[6] == retryField};
}

bool writeAll(int fd, const QByteArray &bytes)
{
    // write() may take only part of the bytes, so each round goes on from `written`; a call
    // interrupted by a signal is repeated, not counted as a failure.
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t step = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            return false;
        written += step;
    }
    return true;
}

} // namespace

QString folder()
{
    // Worked out on the first call and kept for the whole run.
    static const QString path = QDir(AppPaths::support()).filePath(QStringLiteral("Backup logs"));
    return path;
}

QString file(const QString &project)
{
    const QString stem = project.isEmpty() ? QStringLiteral("Other") : QFileInfo(project).fileName();
    // The digest covers the full path, so "/a/Trip" and "/b/Trip" get separate logs although both
    // stems are "Trip". The same folder spelled with a trailing "/" would also lead to another
    // file.
    const QByteArray digest = QCryptographicHash::hash(project.toUtf8(), QCryptographicHash::Sha256);
    return QDir(folder()).filePath(stem + u' ' + QString::fromLatin1(digest.left(6).toHex()) + QStringLiteral(".log"));
}

QByteArray line(const Entry &entry)
{
    // entryOf() reads these fields by position, so the order here and the indexes there must
    // change together.
    return seconds(entry.at) + '\t' + (entry.ok ? okText : QStringLiteral("failed")).toUtf8() + '\t'
        + entry.kind.toUtf8() + '\t' + QByteArray::number(entry.count) + '\t' + QByteArray::number(entry.failed)
        + '\t' + oneLine(entry.what).toUtf8() + (entry.retry ? '\t' + retryField.toUtf8() : QByteArray()) + '\n';
}

void append(const QString &project, const Entry &entry)
{
    QDir().mkpath(folder());
    const QString path = file(project);
    // Append only: opening for writing and falling back to writing the whole file would
    // replace a log that exists but refuses writing, losing the project's history.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        qCWarning(lcBackupActivity) << "backup log line lost:" << path << std::strerror(errno);
        return;
    }
    if (!writeAll(fd, line(entry)))
        qCWarning(lcBackupActivity) << "backup log line not written whole:" << path << std::strerror(errno);
    ::close(fd);
}

QList<Entry> parse(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Decoding happens on the conversion to QString; hasError() tells nothing before that.
    const QString text = decoder.decode(bytes);
    // One invalid byte sequence gives up the whole file, while a damaged line costs only itself.
    if (decoder.hasError())
        return {};
    QList<Entry> entries;
    for (const QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        if (const auto entry = entryOf(line.toString()))
            entries.append(*entry);
    }
    return entries;
}

QList<Entry> read(const QString &project)
{
    QFile log(file(project));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return parse(log.readAll());
}

void remove(const QString &project)
{
    // For a project without a log this returns false and changes nothing.
    QFile::remove(file(project));
}

QString timeText(const QDateTime &at)
{
    return DateText::hourAndMinute(at);
}

QString retryText(bool changes)
{
    return (changes ? QStringLiteral("synced") : QStringLiteral("backed up")) + QStringLiteral(" after the drive came back");
}

QString dayText(const QDateTime &at)
{
    return DateText::forUser(at, QStringLiteral("EEEdMMM"));
}

} // namespace BackupLog
