/*
 * Keeps the photo order of each sheet key in a JSON file named by a hash of the key, so read() and
 * save() find the same file through file() without an index. A failed atomic write is caught and
 * logged, and the caller is not told.
 */
#include "Korvelo/ContactSheet/Library/Arrangements.h"

#include "KorveloCore/Support/AppPaths.h"
#include "Platform/Files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(arrangementsLog, "korvelo.arrangements")

namespace Arrangements {

// The result names files on disk, so any change to it would leave saved orders unfound. "a" gives
// 5381 * 33 = 177573, combined with 97 to 0x2b5c4.
quint64 hash(const QString &key)
{
    quint64 value = 5381;
    // The cast to quint8 matters where char is signed: a byte such as 0xC3 would otherwise widen
    // with its upper bits set and give another name.
    for (const char byte : key.toUtf8())
        value = (value * 33) ^ quint64(quint8(byte));
    return value;
}

QString file(const QString &key)
{
    const QString folder = AppPaths::support() + QStringLiteral("/Arrangements");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QString::number(hash(key), 16) + QStringLiteral(".json");
}

QStringList read(const QString &key)
{
    QFile source(file(key));
    if (!source.open(QIODevice::ReadOnly))
        return {};
    // Text that does not parse gives a null document, which the array test below turns away too.
    const QJsonDocument document = QJsonDocument::fromJson(source.readAll());
    if (!document.isArray())
        return {};
    QStringList paths;
    for (const QJsonValue &value : document.array()) {
        // One entry of another type discards the whole list, so a caller never gets part of an
        // order.
        if (!value.isString())
            return {};
        paths.append(value.toString());
    }
    return paths;
}

QByteArray encode(const QStringList &paths)
{
    // Inside an array of strings a slash can only stand in a string, so escaping every
    // one is exact.
    QByteArray text = QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Compact);
    text.replace('/', "\\/");
    return text;
}

void save(const QString &key, const QStringList &paths)
{
    const QString path = file(key);
    try {
        AtomicFile::write(path, encode(paths));
    } catch (const AtomicFile::Failure &failure) {
        qCWarning(arrangementsLog) << "Couldn't save" << path << failure.what();
    }
}

} // namespace Arrangements
