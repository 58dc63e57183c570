#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

// Carrying the corrected capture times of the sidecars into RAW files and their backup
// copies, and giving the files their camera's own times back, each change logged beside
// the photos (RawTimesLog) so it can be undone. A run's jobs may be performed on several
// threads at once, each job on its own files.
namespace RawTimes {

// Where a photo's changes are logged and where its backup copy lies: beside the photo
// outside any project, else in the project's folder with the path inside it, and in the
// project's backup root when it has one.
struct Places
{
    QString log;
    QString relative;
    std::optional<QString> backup;
    std::optional<QString> backupRoot;
    std::optional<QString> backupLog;
};
Places places(const QString &photo);

// One RAW file to give a time.
struct Job
{
    QString photo;
    Places places;
    QString date;     // "YYYY:MM:DD HH:MM:SS"
    QString fraction; // digits
    // The camera's own time the log keeps for the photo while it is not put back: a second
    // write logs it again rather than the time the first write left.
    std::optional<QString> cameraTime;
};

// The work of one run of jobs: writing times in, or putting camera times back. Any
// thread; perform() may run on several at once.
class Run
{
public:
    enum class Mode { write, putBack };

    Run(Mode mode, QDateTime started);

    // Checks the backup copy (there and the same file), makes sure both logs take a line,
    // writes the photo and then its copy (putting the photo back when the copy fails),
    // and logs the change in both logs (putting both files back when a line can't be
    // logged). A failure is collected as its sentence. Returns the number of jobs
    // finished so far.
    int perform(const Job &job);

    QStringList failures() const;

private:
    void log(const Job &job, const QString &held);

    Mode m_mode;
    QDateTime m_started;
    mutable std::mutex m_mutex;
    QStringList m_failures;
    int m_finished = 0;
};

} // namespace RawTimes
