/*
 * Turns a source's root path into a display name and a file's path into the key that chosen files
 * are matched by.
 */
#include "Korvelo/IngestModel/Sources/IngestSource.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

QString IngestSource::name() const
{
    // Cleaning drops a trailing slash, which would leave fileName() empty.
    const QString folder = QFileInfo(QDir::cleanPath(url)).fileName();
    if (!only)
        return folder;
    return QLocale().toString(qlonglong(only->size())) + QStringLiteral(" selected in ") + folder;
}

QString IngestSource::fileKey(const QString &path)
{
    const QFileInfo file(QDir::cleanPath(path));
    return file.path() + QLatin1Char('/') + file.completeBaseName().toLower();
}
