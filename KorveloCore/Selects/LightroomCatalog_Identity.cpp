#include "KorveloCore/Selects/LightroomCatalog.h"
#include "KorveloCore/Selects/LightroomCatalog_Internal.h"

#include "KorveloCore/Support/AppPaths.h"
#include "Platform/Process/LazyModule.h"

#include <QUuid>

namespace LightroomCatalog {

namespace {

// Rows that tie a catalogue to the machine, the user or the copy it came from, and those
// our plug-in kept for the blank through the Lightroom SDK.
const char *const inheritedRows = "'Adobe_lastScannedCatalogPath','rocksdbIntegrityId','Adobe_lrMobileOzUserId',"
                                  "'Adobe_identityPlate','AgSearchDbSessionToken','AgMetadatahDbSessionToken'";

QByteArray identityScript()
{
    const QByteArray fresh = QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper();
    return QByteArray("BEGIN; DELETE FROM Adobe_variablesTable WHERE name IN (") + inheritedRows + ") OR name LIKE 'SDK\\_\\_"
           + AppPaths::applicationId + "%' ESCAPE '\\'; UPDATE Adobe_variablesTable SET value='" + fresh
           + "' WHERE name='Adobe_storeProviderID'; COMMIT;";
}

} // namespace

// SQLite works in the SQLite module (LazyModule), which a launch never loads.
void renewIdentity(const QString &database)
{
    using Renew = QString(const QString &, const QByteArray &);
    static Renew *const renew = LazyModule::function<Renew>("korvelo-sqlite", "korveloRenewCatalogueIdentity");
    if (!renew)
        Internal::fail(QStringLiteral("a part of the program that writes catalogues is missing"));
    if (const QString failed = renew(database, identityScript()); !failed.isEmpty())
        Internal::fail(failed);
}

} // namespace LightroomCatalog
