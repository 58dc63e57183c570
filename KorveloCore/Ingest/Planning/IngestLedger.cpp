/*
 * Remembers which files were copied where and finds a copy that still holds. The constructor loads
 * an index from the ledger file; record and redate then update the index and append a line under
 * one lock. A lookup copies what it needs under that lock and examines the disk after releasing
 * it, so slow reads don't hold up the writers. It tries the recorded paths first, as the same file
 * or as an edited copy, and only then asks MovedCopies.
 */
#include "KorveloCore/Ingest/Planning/IngestLedger.h"

#include "KorveloCore/Support/AppPaths.h"
#include "KorveloCore/Ingest/Planning/CopyDigests.h"
#include "KorveloCore/Ingest/Planning/IngestLedgerFormat.h"
#include "KorveloCore/Ingest/Backup/IngestLogging.h"
#include "KorveloCore/Ingest/Planning/MovedCopies.h"
#include "KorveloCore/Ingest/Planning/PlacedCopy.h"
#include "Platform/Files/DurableAppend.h"
#include "Platform/Errors/SystemError.h"

#include <QDir>
#include <QFile>

namespace {

QString folderPrefix(const QString &folder)
{
    QString prefix = QDir::cleanPath(folder);
    // The closing slash makes the prefix test respect folder borders: "/a/Job 2/x" isn't inside
    // "/a/Job".
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    return prefix;
}

bool isInside(const QString &path, const QStringList &prefixes)
{
    for (const QString &prefix : prefixes) {
        if (path.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

IngestLedger::IngestLedger(QString url)
    : m_url(std::move(url))
{
    QFile file(m_url);
    // A ledger that can't be opened, as before the first record, simply leaves the index empty.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray text = file.readAll();
    m_copies = IngestLedgerFormat::parse(text);
    m_dated = IngestLedgerFormat::datedCopies(text);
    m_digests = IngestLedgerFormat::digests(text);
    m_recorded = IngestLedgerFormat::recordedTimes(text);
}

QString IngestLedger::defaultURL()
{
    static const QString url = AppPaths::support() + QStringLiteral("/Ingest ledger.txt");
    return url;
}

void IngestLedger::record(const SourceFile &file, const QString &hash, const QString &target)
{
    const QString key = file.ledgerKey();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QByteArray line = IngestLedgerFormat::line(key, hash, target, now);
    const std::scoped_lock lock(m_lock);
    m_copies[key].append(target);
    // Recording a target again replaces its time, so the latest record is the one that change
    // times are measured against.
    m_recorded[key].insert(target, now);
    // The digest belongs to the source file and serves all its copies. The first one stays, and an
    // empty hash stores nothing.
    if (!hash.isEmpty() && !m_digests.contains(key))
        m_digests.insert(key, hash);
    append(line);
}

void IngestLedger::redate(const SourceFile &file, const QString &target, const QDateTime &modified)
{
    const QString key = file.ledgerKey();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QByteArray line = IngestLedgerFormat::line(key, QString(), target, now, modified);
    const std::scoped_lock lock(m_lock);
    if (!m_copies[key].contains(target))
        m_copies[key].append(target);
    m_dated[key].insert(target, modified);
    // Setting a file's modification time also moves its change time. Without a fresh record time
    // the copy would look touched since, and copy() would have to read its bytes.
    m_recorded[key].insert(target, now);
    append(line);
}

// Expects m_lock held, so one object's appends are written one after the other. A line the
// file refuses is logged and left out; the index keeps its entry.
void IngestLedger::append(const QByteArray &line) const
{
    const std::optional<DurableAppend::Failure> failure = DurableAppend::appendLines(m_url, line);
    if (!failure)
        return;
    const QString reason = SystemError::describe(failure->error);
    if (failure->step == DurableAppend::Step::Open)
        qCWarning(lcIngest) << "Couldn't open the ingest ledger" << m_url << ":" << reason;
    else
        qCWarning(lcIngest) << "Couldn't write the ingest ledger" << m_url << ":" << reason;
}

QStringList IngestLedger::pathsOf(const QString &key) const
{
    const std::scoped_lock lock(m_lock);
    return m_copies.value(key);
}

QHash<QString, QDateTime> IngestLedger::datedOf(const QString &key) const
{
    const std::scoped_lock lock(m_lock);
    return m_dated.value(key);
}

QHash<QString, QDateTime> IngestLedger::recordedOf(const QString &key) const
{
    const std::scoped_lock lock(m_lock);
    return m_recorded.value(key);
}

QString IngestLedger::digestOf(const QString &key) const
{
    const std::scoped_lock lock(m_lock);
    return m_digests.value(key);
}

std::optional<QString> IngestLedger::copy(const SourceFile &file, const std::optional<QStringList> &within,
                                          MovedCopies *moved) const
{
    const QStringList paths = pathsOf(file.ledgerKey());
    const QHash<QString, QDateTime> dated = datedOf(file.ledgerKey());
    const QHash<QString, QDateTime> recorded = recordedOf(file.ledgerKey());
    // Without a recorded digest this is empty, which no SHA-256 text equals, so only the change
    // time can then prove a path to be the same file.
    const QString digest = digestOf(file.ledgerKey());
    QStringList prefixes;
    // Without `within` any recorded path will do, whereas an empty list admits none of them.
    if (within) {
        for (const QString &folder : *within)
            prefixes.append(folderPrefix(folder));
    }
    for (const QString &path : paths) {
        if (path.isEmpty() || (within && !isInside(path, prefixes)))
            continue;
        // Size and time only make the copy likely: another photo of the same size
        // (uncompressed RAW files all have one) put there later with the same time is no
        // copy. A change time no later than the record proves nothing was put there since;
        // else its bytes prove it, read only when the rest matches.
        const bool sameFile =
            PlacedCopy::looksLike(path, file.size, dated.value(path, file.modified), PlacedCopy::Clock::fat)
            && (PlacedCopy::unchangedSince(path, recorded.value(path)) || CopyDigests::sha256(path) == digest);
        // The picture comparison runs only when the file can't be shown to be the same one, which
        // spares unchanged copies that work.
        if (sameFile || editedCopy(path, file))
            return path;
    }
    // A file with no recorded path was not copied before, so there is nothing that could have
    // moved.
    if (moved && !paths.isEmpty())
        return moved->find(file, digest, paths);
    return std::nullopt;
}

bool IngestLedger::editedCopy(const QString &path, const SourceFile &file) const
{
    const QString stamp = PlacedCopy::stamp(path);
    // Left uncached, so a file that turns up at this path later is still examined.
    if (stamp.isEmpty())
        return false;
    // The stamp is part of the key: once it changes, the stored answer no longer applies and the
    // pictures are compared again.
    const QString seen = file.ledgerKey() + QLatin1Char('\t') + path + QLatin1Char('\t') + stamp;
    {
        const std::scoped_lock lock(m_lock);
        if (const auto known = m_samePictures.constFind(seen); known != m_samePictures.cend())
            return *known;
    }
    // Compared without the lock. Two threads may do the same work at once, and the later one
    // stores its answer over the other's.
    const bool same = PlacedCopy::samePicture(path, file);
    const std::scoped_lock lock(m_lock);
    m_samePictures.insert(seen, same);
    return same;
}

std::optional<QString> IngestLedger::everCopied(const SourceFile &file) const
{
    // Answers from the index alone: the path returned may no longer exist.
    for (const QString &path : pathsOf(file.ledgerKey())) {
        if (!path.isEmpty())
            return path;
    }
    return std::nullopt;
}

bool IngestLedger::copiedButMissing(const SourceFile &file, MovedCopies *moved) const
{
    bool recorded = false;
    {
        // The lock ends with this block because copy() takes it again. A file without a record
        // gives false, since it was not copied and so can't be missing.
        const std::scoped_lock lock(m_lock);
        recorded = m_copies.contains(file.ledgerKey());
    }
    return recorded && !copy(file, std::nullopt, moved).has_value();
}
