#include "KorveloCore/Metadata/EditingAids/SQLite/PM6SettingsDatabase.h"

#include <QDeadlineTimer>
#include <QFile>

#include <sqlite3.h>

namespace PM6SettingsDatabase {

namespace {

// Photo Mechanic may hold a write lock for a moment; waiting longer than this means it
// is busy with something else and the user can try again.
constexpr int busyMilliseconds = 3000;

// Photo Mechanic keeps a few thousand preferences of a few kilobytes at most. Far past
// these, the file is not its preferences, and reading on would only fill memory.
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

Failure failure(Reason reason, const QString &detail)
{
    return Failure{reason, detail};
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

// The settings are read only from a stored table: a view or a virtual table of that name
// computes its rows, and one that never ends (a recursive query) would read forever.
void checkIsStoredTable(sqlite3 *database)
{
    Statement statement;
    int code = sqlite3_prepare_v2(database,
                                  "select type = 'table' and sql not like 'create virtual%' from sqlite_master"
                                  " where name = 'key_value' collate nocase",
                                  -1, &statement.handle, nullptr);
    if (code != SQLITE_OK)
        throw failure(reasonFor(code), sqliteReason(database, code));
    code = sqlite3_step(statement.handle);
    if (code == SQLITE_DONE)
        throw failure(Reason::NotSettings, QStringLiteral("no such table: key_value"));
    if (code != SQLITE_ROW)
        throw failure(reasonFor(code), sqliteReason(database, code));
    if (sqlite3_column_int(statement.handle, 0) == 0)
        throw failure(Reason::NotSettings, QStringLiteral("key_value is not a stored table"));
}

// Interrupts a read that runs past its time, whatever makes it slow.
int pastDeadline(void *deadline)
{
    return static_cast<QDeadlineTimer *>(deadline)->hasExpired() ? 1 : 0;
}

} // namespace

// Copies the database page by page under SQLite's own locking, so a write by Photo
// Mechanic is either wholly in the copy or not at all.
void backUp(const QString &path, const QString &copyPath)
{
    Database source;
    int code = sqlite3_open_v2(QFile::encodeName(path).constData(), &source.handle, SQLITE_OPEN_READONLY, nullptr);
    if (code != SQLITE_OK)
        throw failure(reasonFor(code), sqliteReason(source.handle, code));
    sqlite3_busy_timeout(source.handle, busyMilliseconds);

    Database copy;
    code = sqlite3_open_v2(QFile::encodeName(copyPath).constData(), &copy.handle, SQLITE_OPEN_READWRITE, nullptr);
    if (code != SQLITE_OK)
        throw failure(Reason::Unreadable, sqliteReason(copy.handle, code));
    // A throwaway copy needs no flush to the medium.
    sqlite3_exec(copy.handle, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_backup *backup = sqlite3_backup_init(copy.handle, "main", source.handle, "main");
    if (!backup)
        throw failure(Reason::Unreadable, sqliteReason(copy.handle, sqlite3_errcode(copy.handle)));
    code = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (code != SQLITE_DONE)
        throw failure(reasonFor(code), sqliteReason(nullptr, code));
    // A copy of a database in WAL mode is in WAL mode too; back to a plain file, so it
    // opens read-only without companion files.
    sqlite3_exec(copy.handle, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
}

QHash<QString, QByteArray> readTable(const QString &copyPath)
{
    Database database;
    int code = sqlite3_open_v2(QFile::encodeName(copyPath).constData(), &database.handle, SQLITE_OPEN_READONLY, nullptr);
    if (code != SQLITE_OK)
        throw failure(reasonFor(code), sqliteReason(database.handle, code));
    QDeadlineTimer deadline(longestReadMilliseconds);
    sqlite3_progress_handler(database.handle, stepsBetweenClockChecks, pastDeadline, &deadline);
    checkIsStoredTable(database.handle);

    Statement statement;
    code = sqlite3_prepare_v2(database.handle, "select key, value from key_value", -1, &statement.handle, nullptr);
    if (code != SQLITE_OK) {
        const Reason reason = (code & 0xFF) == SQLITE_ERROR ? Reason::NotSettings : reasonFor(code);
        throw failure(reason, sqliteReason(database.handle, code));
    }

    QHash<QString, QByteArray> rows;
    qsizetype rowsRead = 0;
    qint64 allBytes = 0;
    while ((code = sqlite3_step(statement.handle)) == SQLITE_ROW) {
        if (++rowsRead > mostRows)
            throw failure(Reason::NotSettings, QStringLiteral("it holds more than %1 rows").arg(mostRows));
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
            throw failure(Reason::NotSettings,
                          QStringLiteral("it holds more than %1 MB of settings").arg(mostValueBytes >> 20));
        rows.insert(QString::fromUtf8(key, keyBytes), QByteArray(value, valueBytes));
    }
    if ((code & 0xFF) == SQLITE_INTERRUPT)
        throw failure(Reason::NotSettings,
                      QStringLiteral("reading it took longer than %1 seconds").arg(longestReadMilliseconds / 1000));
    if (code != SQLITE_DONE)
        throw failure(reasonFor(code), sqliteReason(database.handle, code));
    return rows;
}

} // namespace PM6SettingsDatabase

// The module's entries for PM6Settings.
extern "C" void korveloBackUpPM6Settings(const QString &path, const QString &copyPath)
{
    PM6SettingsDatabase::backUp(path, copyPath);
}

extern "C" QHash<QString, QByteArray> korveloReadPM6Settings(const QString &copyPath)
{
    return PM6SettingsDatabase::readTable(copyPath);
}
