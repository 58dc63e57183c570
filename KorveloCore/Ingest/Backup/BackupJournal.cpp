/*
 * Turns jobs into journal lines and the lines back into pending jobs. read() hands the file's
 * bytes to parse(), which decodes line by line, lets later lines overrule earlier ones for the
 * same id, and returns both the jobs and the text to keep; compact() then writes that text.
 * append() is serialised by a lock that compact() does not take: since compact() writes what an
 * earlier read() saw, it belongs before the first append(), or lines added in between are lost.
 */
#include "KorveloCore/Ingest/Backup/BackupJournal.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/DurableAppend.h"
#include "Platform/Errors/SystemError.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>

#include <cstring>

namespace {

constexpr char added = '+';
constexpr char removed = '-';

std::optional<BackupJob> decodeJob(QByteArrayView payload)
{
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(payload.data(), payload.size()), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return BackupJob::fromJson(document.object());
}

} // namespace

BackupJournal::BackupJournal(QString path)
    : m_path(std::move(path))
{
}

QByteArray BackupJournal::addedLine(const BackupJob &job)
{
    // A line feed inside a path is escaped by JSON, so a job stays on one line.
    return QByteArray(1, added) + '\t' + QJsonDocument(job.toJson()).toJson(QJsonDocument::Compact);
}

QByteArray BackupJournal::removedLine(const QUuid &id)
{
    return QByteArray(1, removed) + '\t' + id.toString(QUuid::WithoutBraces).toUpper().toLatin1();
}

namespace {

// One usable line: a job added (with the line, kept for compaction) or a job removed.
struct Record
{
    char kind = 0;  // '+' or '-'; 0 for a damaged line
    std::optional<BackupJob> job;
    QUuid id;
};

Record decode(QByteArrayView line)
{
    // A kind, a tab and a payload that is not empty; any other shape is damage.
    Record record;
    // The length is tested first, so line[1] exists when it is read. A "+" and a tab alone make 2
    // characters and are refused.
    if (line.size() <= 2 || line[1] != '\t')
        return record;
    const QByteArrayView payload = line.sliced(2);
    if (line.front() == added) {
        record.job = decodeJob(payload);
        if (record.job)
            record.kind = added;
    } else if (line.front() == removed) {
        record.id = QUuid::fromString(QLatin1StringView(payload));
        if (!record.id.isNull())
            record.kind = removed;
    }
    return record;
}

qsizetype lines(const QByteArray &text)
{
    // Starts at 1 for a last line without a line feed. "a\nb\n" gives 3, one too many, which does
    // no harm in a reservation.
    qsizetype count = 1;
    for (const char *at = text.constData(), *end = at + text.size();
         (at = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)))); ++at)
        ++count;
    return count;
}

struct Pending
{
    BackupJob job;
    // A view into the text given to parse(), which must outlive it.
    QByteArrayView line;
};

} // namespace

BackupJournal::Replay BackupJournal::parse(const QByteArray &text)
{
    // A job keeps the place of its first "+" line; a "+" after its "-" (a removal that
    // reached the file before the addition) brings it back at the end, never twice.
    // Reserved up front: a long journal would otherwise be moved again and again.
    const qsizetype lineCount = lines(text);
    QList<std::optional<Pending>> entries;
    entries.reserve(lineCount);
    QHash<QUuid, qsizetype> entryOf;
    entryOf.reserve(lineCount);
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArrayView line = QByteArrayView(text).sliced(start, end - start);
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        Record record = decode(line);
        if (record.kind == added) {
            const QUuid id = record.job->id;
            Pending pending{std::move(*record.job), line};
            const auto found = entryOf.constFind(id);
            if (found != entryOf.cend()) {
                // A later "+" for the same id takes over the entry in place; BackupQueue::adopt()
                // relies on this to journal a changed destination.
                entries[*found] = std::move(pending);
            } else {
                entryOf.insert(id, entries.size());
                entries.append(std::move(pending));
            }
        } else if (record.kind == removed) {
            if (const auto found = entryOf.constFind(record.id); found != entryOf.cend()) {
                // Emptied, not erased, so the positions held in entryOf stay right. "+A, +B, -A,
                // +A" therefore gives B, then A.
                entries[*found].reset();
                entryOf.erase(found);
            }
        }
    }

    Replay replay;
    replay.text = text;
    replay.jobs.reserve(entryOf.size());
    replay.compacted.reserve(text.size());
    for (std::optional<Pending> &entry : entries) {
        if (!entry)
            continue;
        replay.jobs.append(std::move(entry->job));
        replay.compacted.append(entry->line);
        replay.compacted.append('\n');
    }
    return replay;
}

std::optional<BackupJournal::Replay> BackupJournal::read() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.readAll();
    // A read that broke off halfway must not be parsed: compacting its result would drop the jobs
    // in the unread part.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return parse(text);
}

void BackupJournal::compact(const Replay &replay) const
{
    if (replay.compacted == replay.text)
        return;
    try {
        AtomicFile::write(m_path, replay.compacted);
    } catch (const AtomicFile::Failure &failure) {
        throw Failure(m_path, failure.error());
    }
}

void BackupJournal::append(const QList<QByteArray> &records)
{
    // An empty list would still write a bare line feed, so add() and adopt() check for one first.
    const QByteArray lines = records.join('\n') + '\n';
    const std::scoped_lock lock(m_fileLock);
    if (const std::optional<DurableAppend::Failure> failure = DurableAppend::appendLines(m_path, lines))
        throw Failure(m_path, failure->error);
}
