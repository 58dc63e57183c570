// The one place SQLite is used: a consistent copy of Photo Mechanic 6's preferences
// database, and its key-value table read from that copy.
#include "KorveloCore/Metadata/EditingAids/PM6Settings.h"

#include "KorveloCore/Support/FileName.h"
#include "Platform/SystemError.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Reason = PM6Settings::LoadError::Reason;

// Photo Mechanic may hold a write lock for a moment; waiting longer than this means it
// is busy with something else and the user can try again.
constexpr int busyMilliseconds = 3000;

// Photo Mechanic keeps a few thousand preferences of a few kilobytes at most. Far past
// these, the file is not its preferences, and reading on would only fill memory.
constexpr qint64 largestDatabase = 256 * 1024 * 1024;
constexpr qsizetype mostRows = 100'000;
constexpr qint64 mostValueBytes = 64 * 1024 * 1024;
constexpr qint64 longestReadMilliseconds = 10'000;
// How many virtual-machine steps pass between looks at the clock.
constexpr int stepsBetweenClockChecks = 10'000;

struct Database
{
    sqlite3 *handle = nullptr;
    ~Database() { sqlite3_close_v2(handle); }
};

struct Statement
{
    sqlite3_stmt *handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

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

Reason reasonFor(int code)
{
    const int primary = code & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? Reason::Damaged : Reason::Unreadable;
}

QString sqliteReason(sqlite3 *database, int code)
{
    return QString::fromUtf8(database ? sqlite3_errmsg(database) : sqlite3_errstr(code));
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

// Copies the database page by page under SQLite's own locking, so a write by Photo
// Mechanic is either wholly in the copy or not at all.
void backUp(const QString &path, const QString &copyPath)
{
    Database source;
    int code = sqlite3_open_v2(QFile::encodeName(path).constData(), &source.handle, SQLITE_OPEN_READONLY, nullptr);
    if (code != SQLITE_OK)
        throw failure(reasonFor(code), path, sqliteReason(source.handle, code));
    sqlite3_busy_timeout(source.handle, busyMilliseconds);

    Database copy;
    code = sqlite3_open_v2(QFile::encodeName(copyPath).constData(), &copy.handle, SQLITE_OPEN_READWRITE, nullptr);
    if (code != SQLITE_OK)
        throw failure(Reason::Unreadable, path, sqliteReason(copy.handle, code));
    // A throwaway copy needs no flush to the medium.
    sqlite3_exec(copy.handle, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_backup *backup = sqlite3_backup_init(copy.handle, "main", source.handle, "main");
    if (!backup)
        throw failure(Reason::Unreadable, path, sqliteReason(copy.handle, sqlite3_errcode(copy.handle)));
    code = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (code != SQLITE_DONE)
        throw failure(reasonFor(code), path, sqliteReason(nullptr, code));
    // A copy of a database in WAL mode is in WAL mode too; back to a plain file, so it
    // opens read-only without companion files.
    sqlite3_exec(copy.handle, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
}

// The settings are read only from a stored table: a view or a virtual table of that name
// computes its rows, and one that never ends (a recursive query) would read forever.
void checkIsStoredTable(sqlite3 *database, const QString &path)
{
    Statement statement;
    int code = sqlite3_prepare_v2(database,
                                  "select type = 'table' and sql not like 'create virtual%' from sqlite_master"
                                  " where name = 'key_value' collate nocase",
                                  -1, &statement.handle, nullptr);
    if (code != SQLITE_OK)
        throw failure(reasonFor(code), path, sqliteReason(database, code));
    code = sqlite3_step(statement.handle);
    if (code == SQLITE_DONE)
        throw failure(Reason::NotSettings, path, QStringLiteral("no such table: key_value"));
    if (code != SQLITE_ROW)
        throw failure(reasonFor(code), path, sqliteReason(database, code));
    if (sqlite3_column_int(statement.handle, 0) == 0)
        throw failure(Reason::NotSettings, path, QStringLiteral("key_value is not a stored table"));
}

// Interrupts a read that runs past its time, whatever makes it slow.
int pastDeadline(void *deadline)
{
    return static_cast<QDeadlineTimer *>(deadline)->hasExpired() ? 1 : 0;
}

QHash<QString, QByteArray> readTable(const QString &path, const QString &copyPath)
{
    Database database;
    int code = sqlite3_open_v2(QFile::encodeName(copyPath).constData(), &database.handle, SQLITE_OPEN_READONLY, nullptr);
    if (code != SQLITE_OK)
        throw failure(reasonFor(code), path, sqliteReason(database.handle, code));
    QDeadlineTimer deadline(longestReadMilliseconds);
    sqlite3_progress_handler(database.handle, stepsBetweenClockChecks, pastDeadline, &deadline);
    checkIsStoredTable(database.handle, path);

    Statement statement;
    code = sqlite3_prepare_v2(database.handle, "select key, value from key_value", -1, &statement.handle, nullptr);
    if (code != SQLITE_OK) {
        const Reason reason = (code & 0xFF) == SQLITE_ERROR ? Reason::NotSettings : reasonFor(code);
        throw failure(reason, path, sqliteReason(database.handle, code));
    }

    QHash<QString, QByteArray> rows;
    qsizetype rowsRead = 0;
    qint64 allBytes = 0;
    while ((code = sqlite3_step(statement.handle)) == SQLITE_ROW) {
        if (++rowsRead > mostRows)
            throw failure(Reason::NotSettings, path, QStringLiteral("it holds more than %1 rows").arg(mostRows));
        if (sqlite3_column_type(statement.handle, 0) == SQLITE_NULL || sqlite3_column_type(statement.handle, 1) == SQLITE_NULL)
            continue;
        const auto *key = reinterpret_cast<const char *>(sqlite3_column_text(statement.handle, 0));
        const int keyBytes = sqlite3_column_bytes(statement.handle, 0);
        const auto *value = static_cast<const char *>(sqlite3_column_blob(statement.handle, 1));
        const int valueBytes = sqlite3_column_bytes(statement.handle, 1);
        if (!key || !value || valueBytes <= 0)
            continue;
        allBytes += keyBytes + valueBytes;
        if (allBytes > mostValueBytes)
            throw failure(Reason::NotSettings, path,
                          QStringLiteral("it holds more than %1 MB of settings").arg(mostValueBytes >> 20));
        rows.insert(QString::fromUtf8(key, keyBytes), QByteArray(value, valueBytes));
    }
    if ((code & 0xFF) == SQLITE_INTERRUPT)
        throw failure(Reason::NotSettings, path,
                      QStringLiteral("reading it took longer than %1 seconds").arg(longestReadMilliseconds / 1000));
    if (code != SQLITE_DONE)
        throw failure(reasonFor(code), path, sqliteReason(database.handle, code));
    return rows;
}

} // namespace

PM6Settings PM6Settings::load(const QString &path)
{
    checkReadable(path);
    const TemporaryCopy copy = claimCopy(path);
    backUp(path, copy.path);
    return PM6Settings{readTable(path, copy.path)};
}
