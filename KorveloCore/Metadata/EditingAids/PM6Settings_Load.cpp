// A consistent copy of Photo Mechanic 6's preferences database, and its key-value table
// read from that copy, through SQLite in the SQLite module (PM6SettingsDatabase), which a
// launch never loads.
#include "KorveloCore/Metadata/EditingAids/PM6Settings.h"

#include "KorveloCore/Metadata/EditingAids/SQLite/PM6SettingsDatabase.h"
#include "KorveloCore/Support/FileName.h"
#include "Platform/Process/LazyModule.h"
#include "Platform/Errors/SystemError.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Reason = PM6Settings::LoadError::Reason;

// Photo Mechanic keeps a few thousand preferences of a few kilobytes at most. Far past
// these, the file is not its preferences, and reading on would only fill memory.
constexpr qint64 largestDatabase = 256 * 1024 * 1024;

// The temporary copy and the journal files SQLite may leave beside it, removed however
// the reading ends.
struct TemporaryCopy
{
    explicit TemporaryCopy(QString path)
        : path(std::move(path))
    {
    }
    TemporaryCopy(const TemporaryCopy &) = delete;
    TemporaryCopy &operator=(const TemporaryCopy &) = delete;

    const QString path;
    ~TemporaryCopy()
    {
        for (const char *suffix : {"", "-journal", "-wal", "-shm"})
            ::unlink(QFile::encodeName(path + QLatin1String(suffix)).constData());
    }
};

PM6Settings::LoadError failure(Reason reason, const QString &path, const QString &detail)
{
    const QString name = FileName::name(path);
    switch (reason) {
    case Reason::Missing:
        return {reason, QStringLiteral("Photo Mechanic 6's settings were not found at “%1”.").arg(path)};
    case Reason::Unreadable:
        return {reason, QStringLiteral("Photo Mechanic 6's settings “%1” can't be read: %2.").arg(name, detail)};
    case Reason::Damaged:
        return {reason, QStringLiteral("Photo Mechanic 6's settings “%1” are damaged: %2.").arg(name, detail)};
    case Reason::NotSettings:
        break;
    }
    return {reason, QStringLiteral("“%1” doesn't hold Photo Mechanic 6's settings: %2.").arg(name, detail)};
}

void checkReadable(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw failure(error == ENOENT ? Reason::Missing : Reason::Unreadable, path, SystemError::describe(error));
    }
    struct stat info;
    const bool tooLarge = ::fstat(fd, &info) == 0 && info.st_size > largestDatabase;
    ::close(fd);
    if (tooLarge)
        throw failure(Reason::NotSettings, path, QStringLiteral("the file is larger than %1 MB").arg(largestDatabase >> 20));
}

// A new, empty file in the temporary folder, claimed so that no other file is reused.
TemporaryCopy claimCopy(const QString &path)
{
    const QString candidate = QDir::tempPath() + QStringLiteral("/pm6prefs-")
                              + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".db");
    const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw failure(Reason::Unreadable, path,
                      QStringLiteral("no temporary copy can be made in %1 (%2)").arg(QDir::tempPath(), SystemError::describe(errno)));
    ::close(fd);
    return TemporaryCopy(candidate);
}

QHash<QString, QByteArray> copiedTable(const QString &path, const QString &copyPath)
{
    using BackUp = void(const QString &, const QString &);
    using ReadTable = QHash<QString, QByteArray>(const QString &);
    static BackUp *const backUp = LazyModule::function<BackUp>("korvelo-sqlite", "korveloBackUpPM6Settings");
    static ReadTable *const readTable = LazyModule::function<ReadTable>("korvelo-sqlite", "korveloReadPM6Settings");
    if (!backUp || !readTable)
        throw failure(Reason::Unreadable, path, QStringLiteral("a part of the program that reads them is missing"));
    try {
        backUp(path, copyPath);
        return readTable(copyPath);
    } catch (const PM6SettingsDatabase::Failure &failed) {
        throw failure(failed.reason, path, failed.detail);
    }
}

} // namespace

PM6Settings PM6Settings::load(const QString &path)
{
    checkReadable(path);
    const TemporaryCopy copy = claimCopy(path);
    return PM6Settings{copiedTable(path, copy.path)};
}
