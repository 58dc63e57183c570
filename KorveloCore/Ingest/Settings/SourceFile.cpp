#include "KorveloCore/Ingest/Settings/SourceFile.h"

#include <QFile>

namespace {

QString urlFileName(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The point that starts the extension, or -1. A name that begins with its only point
// (".hidden") or ends with one has none.
qsizetype extensionPoint(const QString &name)
{
    const qsizetype point = name.lastIndexOf(QLatin1Char('.'));
    return point > 0 && point < name.size() - 1 ? point : -1;
}

} // namespace

QString SourceFile::ext() const
{
    const QString name = urlFileName(url);
    const qsizetype point = extensionPoint(name);
    return point < 0 ? QString() : name.mid(point + 1);
}

QString SourceFile::stem() const
{
    const QString name = urlFileName(url);
    const qsizetype point = extensionPoint(name);
    return point < 0 ? name : name.left(point);
}

QByteArray SourceFile::pathBytes() const
{
    return nativePath.isEmpty() ? QFile::encodeName(url) : nativePath;
}

QByteArray SourceFile::shotKey() const
{
    // "." and "/" are single bytes in UTF-8 and never inside a longer character, so the
    // bytes split where the shown name does.
    const QByteArray path = pathBytes();
    const qsizetype start = path.lastIndexOf('/') + 1;
    const qsizetype point = path.lastIndexOf('.');
    return point > start && point < path.size() - 1 ? path.left(point) : path;
}

QString SourceFile::ledgerKey() const
{
    // Integer division cuts toward zero, as the key's seconds must.
    const std::int64_t seconds = modified.isValid() ? modified.toMSecsSinceEpoch() / 1000 : 0;
    return serial + QLatin1Char('|') + urlFileName(url) + QLatin1Char('|') + QString::number(size) + QLatin1Char('|')
        + QString::number(seconds);
}
