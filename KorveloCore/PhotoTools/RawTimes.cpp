/*
 * Gives RAW photos and their backup copies a capture time and records each change so that it can
 * be reversed. places() works out the log and backup paths a job carries; Run::perform() then
 * checks the copy, prepares the logs, writes the photo, writes the copy and calls Run::log(), in
 * that order. The time the photo held before, returned by the writer, is what both ways of rolling
 * back restore. One mutex guards the collected failures, the finished count and the log appends.
 */
#include "KorveloCore/PhotoTools/RawTimes.h"

#include "KorveloCore/PhotoTools/RawDates.h"
#include "KorveloCore/PhotoTools/RawTimesLog.h"
#include "KorveloCore/Projects/Project.h"
#include "Platform/Errors/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace RawTimes {

namespace {

QStringList components(const QString &path)
{
    return QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString joined(const QString &folder, const QString &relative)
{
    return QDir::cleanPath(folder + QLatin1Char('/') + relative);
}

bool sameFile(const QString &a, const QString &b)
{
    QFile first(a), second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || first.size() != second.size())
        return false;
    // 4194304 bytes at a time, which bounds the memory used however large the RAW files are. The
    // sizes are known to be equal here, so the two files run out together.
    constexpr qint64 chunk = 4 << 20;
    while (!first.atEnd()) {
        if (first.read(chunk) != second.read(chunk))
            return false;
    }
    return true;
}

// Writes a time back as the writer returned it ("date.fraction"); false when it can't be.
bool writeBack(const QString &path, const QString &time)
{
    // Cuts at the first point: "2024:05:01 10:00:00.25" gives the date and "25". The time must
    // hold a point, since both slices count from it.
    const qsizetype point = time.indexOf(QLatin1Char('.'));
    try {
        RawDates::write(path, time.first(point), time.sliced(point + 1));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

[[noreturn]] void logFailed(const QString &photo, int error)
{
    throw RawDates::Failure::unexpected(photo, QStringLiteral("the log of its times can't be written (%1)").arg(SystemError::describe(error)));
}

} // namespace

Places places(const QString &photo)
{
    const std::optional<Project> project = Project::containing(photo);
    if (!project) {
        const QFileInfo info(photo);
        return Places{info.dir().filePath(RawTimesLog::fileName), info.fileName(), {}, {}, {}};
    }
    // Drops as many leading components as the project's folder has: with the folder /a/b and the
    // photo /a/b/c/d.raw two go, and c/d.raw remains. Counting cleaned components keeps a doubled
    // or trailing slash from shifting the cut.
    const QString relative = components(photo).mid(components(project->folder).size()).join(QLatin1Char('/'));
    Places places{joined(project->folder, RawTimesLog::fileName), relative, {}, {}, {}};
    if (project->backupPath) {
        places.backupRoot = *project->backupPath;
        places.backup = joined(*project->backupPath, relative);
        places.backupLog = joined(*project->backupPath, RawTimesLog::fileName);
    }
    return places;
}

Run::Run(Mode mode, QDateTime started) : m_mode(mode), m_started(std::move(started)) {}

int Run::perform(const Job &job)
{
    const std::optional<QString> &backup = job.places.backup;
    try {
        if (backup && !QFileInfo::exists(*backup))
            throw RawDates::Failure::unexpected(job.photo, QStringLiteral("no backup copy at ") + *backup);
        if (backup && !sameFile(job.photo, *backup))
            throw RawDates::Failure::unexpected(job.photo, QStringLiteral("its backup copy isn't the same file"));
        // A time written in that no log records could never be put back: both logs must
        // take a line before the file is touched.
        for (const std::optional<QString> &log : {std::optional<QString>(job.places.log), job.places.backupLog})
            if (log)
                if (const auto failure = RawTimesLog::prepare(*log))
                    logFailed(job.photo, failure->error);
        const QString held = RawDates::write(job.photo, job.date, job.fraction);
        if (backup) {
            try {
                RawDates::write(*backup, job.date, job.fraction);
            } catch (const std::exception &) {
                // The copy kept its time: so does the photo, or the log says what it holds.
                if (!writeBack(job.photo, held))
                    log(job, held);
                throw;
            }
        }
        log(job, held);
    } catch (const Korvelo::Error &failure) {
        std::scoped_lock lock(m_mutex);
        m_failures.append(failure.sentence());
    }
    // Failed jobs get here too, so they count as finished. The handler's lock ended with its
    // block, which matters because one thread can't take this mutex twice.
    std::scoped_lock lock(m_mutex);
    return ++m_finished;
}

void Run::log(const Job &job, const QString &held)
{
    const QString time = job.date + QLatin1Char('.') + job.fraction;
    // On a second write `held` is what the first one left, so the job's camera time goes before
    // it: 10:00 changed to 11:00 and then to 12:00 is logged with 10:00 both times. When putting
    // back, the job's own time is the camera's.
    const QByteArray line = m_mode == Mode::write
                                ? RawTimesLog::writtenLine(job.places.relative, job.cameraTime.value_or(held), time, m_started)
                                : RawTimesLog::putBackLine(job.places.relative, time, held, m_started);
    std::optional<DurableAppend::Failure> failure;
    {
        // One lock over both appends keeps the two logs in the same line order. It ends before the
        // files are rewritten below, so other jobs needn't wait for that.
        std::scoped_lock lock(m_mutex);
        failure = RawTimesLog::append(job.places.log, line);
        if (!failure && job.places.backupLog)
            failure = RawTimesLog::append(*job.places.backupLog, line);
    }
    if (!failure)
        return;
    // Unlogged, the change could not be undone: both files go back to what they held.
    writeBack(job.photo, held);
    if (job.places.backup)
        writeBack(*job.places.backup, held);
    logFailed(job.photo, failure->error);
}

QStringList Run::failures() const
{
    std::scoped_lock lock(m_mutex);
    return m_failures;
}

} // namespace RawTimes
