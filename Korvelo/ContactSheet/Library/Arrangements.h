#pragma once

#include <QString>
#include <QStringList>

// Manual orders of contact sheets: one small JSON file per sheet key in the folder
// "Arrangements" of the support folder, holding photo paths in order. Every failure is
// silent: a missing or damaged file reads as no arrangement, a failed write keeps the old
// file. Any thread; concurrent saves of one key leave one of them whole.
namespace Arrangements {

// The 64-bit hash that names a key's file: from 5381, each UTF-8 byte multiplies by 33
// (wrapping) and then is combined by exclusive or.
quint64 hash(const QString &key);

// The key's file ("abc" gives ".../Arrangements/b873285.json"). Creates the folder first.
QString file(const QString &key);

// The paths stored for the key; empty when there is no file or it is not a JSON array of
// strings.
QStringList read(const QString &key);

// Replaces the key's file atomically.
void save(const QString &key, const QStringList &paths);

// The file's text: a compact JSON array with each "/" escaped as "\/", as the sheet's
// earlier edition wrote it, so both read each other's files byte for byte.
QByteArray encode(const QStringList &paths);

} // namespace Arrangements
