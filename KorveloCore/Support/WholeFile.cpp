/*
 * Reads all bytes, then checks the error state, as a failed readAll() can return an empty array.
 */
#include "KorveloCore/Support/WholeFile.h"

#include <QFile>

std::optional<QByteArray> WholeFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}
