// The Lightroom catalogue's identity renewed through SQLite, inside the SQLite module
// (LazyModule): only making a blank catalogue needs SQLite. Reached through
// LightroomCatalog::renewIdentity.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <sqlite3.h>

namespace {

struct Database
{
    sqlite3 *handle = nullptr;
    ~Database() { sqlite3_close_v2(handle); }
};

bool isEmptyCatalogue(sqlite3 *handle)
{
    sqlite3_stmt *statement = nullptr;
    const bool prepared = sqlite3_prepare_v2(handle, "select count(*) from Adobe_images", -1, &statement, nullptr) == SQLITE_OK;
    const bool empty = prepared && sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int64(statement, 0) == 0;
    sqlite3_finalize(statement);
    return empty;
}

} // namespace

// Runs `script` on the empty catalogue at `database`, rolled back when it fails. What went
// wrong; empty when it ran.
extern "C" QString korveloRenewCatalogueIdentity(const QString &database, const QByteArray &script)
{
    Database catalogue;
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &catalogue.handle, SQLITE_OPEN_READWRITE, nullptr)
        != SQLITE_OK)
        return QStringLiteral("not a catalogue Lightroom made");
    sqlite3_exec(catalogue.handle, "PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr);
    if (!isEmptyCatalogue(catalogue.handle))
        return QStringLiteral("the blank catalogue isn't empty");
    char *message = nullptr;
    if (sqlite3_exec(catalogue.handle, script.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString reason = message ? QString::fromUtf8(message) : QStringLiteral("?");
        sqlite3_free(message);
        sqlite3_exec(catalogue.handle, "ROLLBACK;", nullptr, nullptr, nullptr);
        return reason;
    }
    return {};
}
