#include "KorveloCore/Analysis/FingerprintCache.h"

#include "KorveloCore/Support/AppPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace FingerprintCache {

QString folderCache(const QString &folder)
{
    const QFileInfo info(folder);
    const QString canonical = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    const QByteArray digest = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256);
    return AppPaths::support() + QStringLiteral("/Fingerprints/") + QString::fromLatin1(digest.first(8).toHex())
        + QStringLiteral(".json");
}

} // namespace FingerprintCache
