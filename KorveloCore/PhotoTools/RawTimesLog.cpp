/*
 * Builds, reads and appends the rows of a tab-separated log from which the time a photo had before
 * its first change can be recovered. The functions that build rows and parse() share one field
 * order, one escaping and one end mark, so they must change together. parse() replays the rows
 * from the top, and prepare() tries out beforehand what append() will need.
 */
#include "KorveloCore/PhotoTools/RawTimesLog.h"

#include "KorveloCore/Ingest/Planning/IngestLedgerFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

namespace RawTimesLog {

namespace {

// Compared with the fifth field when a log is read. Logs on disk hold this text, so with a new
// wording their put-back rows would read as times written.
const QString putBack = QStringLiteral("put back");

QByteArray line(const QStringList &fields)
{
    QStringList escaped;
    for (const QString &field : fields)
        escaped.append(IngestLedgerFormat::escape(field));
    return escaped.join(QLatin1Char('\t')).toUtf8() + '\n';
}

QString stamp(const QDateTime &when)
{
    return when.toUTC().toString(Qt::ISODate);
}

} // namespace

QByteArray header()
{
    return line({QStringLiteral("file"), QStringLiteral("camera's time"), QStringLiteral("time written"), QStringLiteral("when")});
}

QByteArray writtenLine(const QString &relative, const QString &cameraTime, const QString &written, const QDateTime &when)
{
    return line({relative, cameraTime, written, stamp(when)});
}

QByteArray putBackLine(const QString &relative, const QString &cameraTime, const QString &held, const QDateTime &when)
{
    return line({relative, cameraTime, held, stamp(when), putBack});
}

QHash<QString, Entry> parse(const QByteArray &text)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder(text);
    if (decoder.hasError())
        return {};
    QHash<QString, Entry> entries;
    const QString headerRow = QString::fromUtf8(header()).chopped(1);
    for (QString row : decoded.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        if (row == headerRow)
            continue;
        // Split before unescaping, so that a tab unescaping may bring back stays inside its field.
        QStringList fields = row.split(QLatin1Char('\t'));
        if (fields.size() < 3)
            continue;
        for (QString &field : fields)
            field = IngestLedgerFormat::unescape(field);
        if (fields.size() >= 5 && fields[4] == putBack) {
            entries.remove(fields[0]);
            continue;
        }
        // The rows "A, 10:00, 11:00" and "A, 11:00, 12:00" end as camera time 10:00 and written
        // 12:00. The kept time is copied into the new entry before insert() changes the table
        // `kept` points into.
        const auto kept = entries.constFind(fields[0]);
        entries.insert(fields[0], Entry{kept == entries.cend() ? fields[1] : kept->cameraTime, fields[2]});
    }
    return entries;
}

QHash<QString, Entry> read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? parse(file.readAll()) : QHash<QString, Entry>();
}

std::optional<DurableAppend::Failure> prepare(const QString &path)
{
    if (!QFileInfo::exists(path))
        return DurableAppend::appendLines(path, header());
    // Without O_CREAT and with nothing written, this only tests that the existing log can be
    // opened for appending.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return DurableAppend::Failure{DurableAppend::Step::Open, errno};
    ::close(fd);
    return std::nullopt;
}

std::optional<DurableAppend::Failure> append(const QString &path, const QByteArray &lines)
{
    // A log that exists but is empty gets no header; parse() doesn't need one.
    return DurableAppend::appendLines(path, QFileInfo::exists(path) ? lines : header() + lines);
}

} // namespace RawTimesLog
