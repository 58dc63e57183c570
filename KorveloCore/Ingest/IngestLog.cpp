/*
 * Gathers a run's log lines in memory, builds the wording of each, and saves them as one text
 * file. The static builders only return text, which a caller passes to add(); write() then joins
 * what lines() gives into UTF-8 and tries file names until one is free. Two locks divide the work:
 * m_lock covers one log's lines, folderLock the folder shared by the whole process.
 */
#include "KorveloCore/Ingest/IngestLog.h"

#include "KorveloCore/Support/AppPaths.h"
#include "KorveloCore/Support/FileName.h"
#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "KorveloCore/Ingest/Cards/IngestCount.h"
#include "KorveloCore/Ingest/Backup/IngestLogging.h"
#include "KorveloCore/Ingest/Settings/RenameTemplate.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/DurableFolders.h"

#include <QFileInfo>

#include <cerrno>

namespace {

// Guards chosenFolder, which belongs to the process and so can't rely on the m_lock of a single
// log.
std::mutex folderLock;
std::optional<QString> chosenFolder;

// Times inside the log are UTC, as 2024-05-01 09:30:00 +0000.
QString utc(const QDateTime &when)
{
    // The offset is fixed text, which is right only because toUTC() converts the time first: 11:30
    // at two hours ahead goes in as 09:30:00 +0000.
    return when.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

// Line breaks and other control characters become "?": one name, one line.
QString inline_(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (FileName::isBreakOrControl(c))
            c = QLatin1Char('?');
    }
    return out;
}

// A long job text is cut, not the number or the extension: the log is written whatever
// the job is called.
QString withNumber(const QString &name, int number)
{
    if (number < 2)
        return name;
    // chopped(4) takes off ".txt", so the name must end in it: "2024-05-01 093000 Wedding.txt"
    // with 2 becomes "2024-05-01 093000 Wedding 2.txt".
    return FileName::fitted(name.chopped(4), QLatin1Char(' ') + QString::number(number) + QStringLiteral(".txt"));
}

} // namespace

void IngestLog::add(const QString &line)
{
    const std::scoped_lock lock(m_lock);
    m_lines.append(line);
}

QStringList IngestLog::lines() const
{
    const std::scoped_lock lock(m_lock);
    return m_lines;
}

std::optional<QString> IngestLog::write(const QString &job, const QDateTime &now) const
{
    const QString logs = folder();
    DurableFolders::make(logs);
    QByteArray text;
    // lines() hands over a copy taken under the lock, so the slow file work below never holds up a
    // thread in add().
    for (const QString &line : lines())
        text += line.toUtf8() + '\n';

    const QString name = fileName(job, now);
    // Only a name already in use leads to another try, from the plain name up to number 1000. Any
    // other error ends the search at once, since a new name wouldn't cure it.
    for (int number = 1;; ++number) {
        const QString path = logs + QLatin1Char('/') + withNumber(name, number);
        try {
            AtomicFile::create(path, text);
            return path;
        } catch (const AtomicFile::Failure &failure) {
            if (failure.error() != EEXIST || number >= 1000) {
                qCWarning(lcIngest) << "Couldn't write the ingest log:" << failure.what();
                return std::nullopt;
            }
        }
    }
}

QString IngestLog::folder()
{
    const std::scoped_lock lock(folderLock);
    // An optional marks "not set" apart from any string, so the default applies until the first
    // setFolder().
    return chosenFolder.value_or(AppPaths::support() + QStringLiteral("/Ingest logs"));
}

void IngestLog::setFolder(const QString &folder)
{
    const std::scoped_lock lock(folderLock);
    chosenFolder = folder;
}

QString IngestLog::fileName(const QString &job, const QDateTime &now)
{
    return FileName::fitted(now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HHmmss")) + QLatin1Char(' ')
                                + RenameTemplate::clean(job, false),
                            QStringLiteral(".txt"));
}

QString IngestLog::started(const QString &job, const QDateTime &when)
{
    // Both values go into one arg() call, which fills the places in a single pass: a job called
    // "%2" stays as it is instead of drawing in the time. Builders with counts turn them into
    // strings to use the same form.
    return QStringLiteral("Ingest \"%1\" started %2").arg(inline_(job), utc(when));
}

QString IngestLog::destination(const QString &path)
{
    return QStringLiteral("Destination: ") + inline_(path);
}

QString IngestLog::backupDriveNotConnected()
{
    return QStringLiteral("Backup drive not connected: backups will be made when it's plugged in.");
}

QString IngestLog::waitingForDrive(const QString &problem)
{
    return inline_(problem);
}

QString IngestLog::failedToCreate(const QString &path, const QString &error)
{
    return QStringLiteral("FAILED to create %1: %2").arg(inline_(path), inline_(error));
}

QString IngestLog::sourceStarted(const QString &root, int planned, int alreadyCopied)
{
    return QStringLiteral("Source %1: %2 files, %3 already copied earlier")
        .arg(inline_(root), QString::number(planned), QString::number(alreadyCopied));
}

QString IngestLog::hiddenFilesLeft(const QStringList &sourceNames)
{
    QStringList groups;
    for (const CardScanner::PassedOver &group : CardScanner::passedOver(sourceNames))
        groups.append(group.names.join(QStringLiteral(", ")) + QStringLiteral(" (") + group.reason + u')');
    // inline_() runs over the joined text, so it covers the names of all groups at once.
    return QStringLiteral("%1 %2 left on the card: %3")
        .arg(QString::number(sourceNames.size()), sourceNames.size() == 1 ? QStringLiteral("file") : QStringLiteral("files"),
             inline_(groups.join(QStringLiteral("; "))));
}

QString IngestLog::clipsLeft(const QStringList &paths)
{
    return QStringLiteral("%1 %2 left on the card for Ingest Video: %3")
        .arg(QString::number(paths.size()), paths.size() == 1 ? QStringLiteral("clip") : QStringLiteral("clips"),
             inline_(paths.join(QStringLiteral(", "))));
}

QString IngestLog::leftOnCard(const QString &sourceName, const QString &why)
{
    return QStringLiteral("left on the card: %1 (%2)").arg(inline_(sourceName), inline_(why));
}

QString IngestLog::ok(const QString &sourceName, const QString &plannedName, const QString &digest)
{
    return QStringLiteral("ok %1 -> %2 %3").arg(inline_(sourceName), inline_(plannedName), digest.left(16));
}

QString IngestLog::failed(const QString &sourceName, const QString &description)
{
    return QStringLiteral("FAILED %1: %2").arg(inline_(sourceName), inline_(description));
}

QString IngestLog::notCopied(const QString &sourceName)
{
    return QStringLiteral("NOT copied %1").arg(inline_(sourceName));
}

QString IngestLog::sourceEnded(const QString &rootName, SourceProgress::State state, const QStringList &staying)
{
    // Staying files change the wording only for a card that otherwise went well; a failed one
    // falls through to "NOT complete" whatever stays. A done card with files staying reads
    // "verified; ... don't format it" and never "safe to eject".
    if (!staying.isEmpty() && (state == SourceProgress::State::backingUp || state == SourceProgress::State::done)) {
        const QString copied = state == SourceProgress::State::done ? QStringLiteral("verified")
                                                                    : QStringLiteral("copied and verified; the backup follows");
        return QStringLiteral("Source %1 %2; %3 left on the card: don't format it")
            .arg(inline_(rootName), copied, IngestCount::staying(staying).text());
    }
    // A state other than backingUp and done, copying included, reads as "NOT complete", so a state
    // added later can't pass for a success.
    const QString verdict = state == SourceProgress::State::backingUp
        ? QStringLiteral("copied and verified; the backup follows (not safe to format until it's done)")
        : state == SourceProgress::State::done ? QStringLiteral("verified, safe to eject")
                                               : QStringLiteral("NOT complete");
    return QStringLiteral("Source %1 %2").arg(inline_(rootName), verdict);
}

QString IngestLog::sourceRemoved(const QString &rootName, int copied, int planned)
{
    // With 12 of 40 copied, the line gives 28 as the rest, so `copied` must not exceed `planned`.
    return QStringLiteral("Source %1 was removed after %2 of %3 files; the other %4 weren't copied. NOT complete")
        .arg(inline_(rootName), QString::number(copied), QString::number(planned), QString::number(planned - copied));
}

QString IngestLog::finished(const QDateTime &when)
{
    return QStringLiteral("Finished ") + utc(when);
}
