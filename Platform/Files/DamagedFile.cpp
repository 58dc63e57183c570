/*
 * Moves a file out of the way by trying dated names in turn; the exclusive rename itself tells
 * whether a name is free, so nothing is looked up here first.
 */
#include "Platform/Files/DamagedFile.h"

#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/ExclusiveRename.h"

#include <QDateTime>

#include <cerrno>

namespace DamagedFile {

namespace {

// Attempt 0 gives the plain dated name, attempt 2 the same name ending in "-2".
QString datedName(const QString &filePath, const QString &time, int attempt)
{
    const QString name = filePath + QStringLiteral(".damaged-") + time;
    return attempt == 0 ? name : name + QLatin1Char('-') + QString::number(attempt);
}

} // namespace

QString setAside(const QString &source, const QString &filePath)
{
    const QString time = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    // A hundred copies set aside in the same second means something else is wrong.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString aside = datedName(filePath, time, attempt);
        const int error = ExclusiveRename::rename(source, aside);
        if (error == 0)
            return aside;
        // Only a taken name is worth another attempt; any other error ends the search.
        if (error != EEXIST)
            throw AtomicFile::failure(filePath, error);
    }
    throw AtomicFile::failure(filePath, EEXIST);
}

} // namespace DamagedFile
