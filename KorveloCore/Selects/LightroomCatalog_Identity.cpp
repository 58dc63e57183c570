#include "KorveloCore/Selects/LightroomCatalog.h"

#include "KorveloCore/Support/AppPaths.h"

#include <QFile>
#include <QUuid>

#include <sqlite3.h>

namespace LightroomCatalog {

namespace {

// Rows that tie a catalogue to the machine, the user or the copy it came from, and those
// our plug-in kept for the blank through the Lightroom SDK.
const char *const inheritedRows = "'Adobe_lastScannedCatalogPath','rocksdbIntegrityId','Adobe_lrMobileOzUserId',"
                                  "'Adobe_identityPlate','AgSearchDbSessionToken','AgMetadatahDbSessionToken'";

struct Database
{
    sqlite3 *handle = nullptr;
    ~Database() { sqlite3_close_v2(handle); }
};

[[noreturn]] void fail(const QString &detail)
{
    throw Failure(Failure::Kind::copy, detail);
}

bool isEmptyCatalogue(sqlite3 *handle)
{
    sqlite3_stmt *statement = nullptr;
    const bool prepared = sqlite3_prepare_v2(handle, "select count(*) from Adobe_images", -1, &statement, nullptr) == SQLITE_OK;
    const bool empty = prepared && sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int64(statement, 0) == 0;
    sqlite3_finalize(statement);
    return empty;
}

QByteArray identityScript()
{
    const QByteArray fresh = QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper();
    return QByteArray("BEGIN; DELETE FROM Adobe_variablesTable WHERE name IN (") + inheritedRows + ") OR name LIKE 'SDK\\_\\_"
           + AppPaths::applicationId + "%' ESCAPE '\\'; UPDATE Adobe_variablesTable SET value='" + fresh
           + "' WHERE name='Adobe_storeProviderID'; COMMIT;";
}

} // namespace

void renewIdentity(const QString &database)
{
    Database catalogue;
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &catalogue.handle, SQLITE_OPEN_READWRITE, nullptr)
        != SQLITE_OK)
        fail(QStringLiteral("not a catalogue Lightroom made"));
    sqlite3_exec(catalogue.handle, "PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr);
    if (!isEmptyCatalogue(catalogue.handle))
        fail(QStringLiteral("the blank catalogue isn't empty"));
    char *message = nullptr;
    if (sqlite3_exec(catalogue.handle, identityScript().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString reason = message ? QString::fromUtf8(message) : QStringLiteral("?");
        sqlite3_free(message);
        sqlite3_exec(catalogue.handle, "ROLLBACK;", nullptr, nullptr, nullptr);
        fail(reason);
    }
}

} // namespace LightroomCatalog
