#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The line format of "Ingest ledger.txt", kept apart from the file so it can be tested
// with tables of bytes. One line per verified copy: key, digest, copy path and UTC time,
// separated by tabs. Card file names are outside input, so a tab, line feed, carriage
// return or backslash inside a field is written as \t, \n, \r or \\: no name can split
// a field or inject a line.
namespace IngestLedgerFormat {

QString escape(const QString &field);
// Undoes escape(). A backslash before any other character is kept as it stands, so lines
// written before fields were escaped read as they were written.
QString unescape(const QString &field);

// One encoded line, its line feed included. `dated`, a fifth field, is the modification
// time the copy was given after it was verified (a camera-clock fix): readers that know
// only four fields read the line as one more record of the same copy.
QByteArray line(const QString &key, const QString &hash, const QString &path, const QDateTime &recorded,
                const std::optional<QDateTime> &dated = std::nullopt);

// For each key, its recorded copy paths in file order; a line with fewer than three
// fields marks its key with an empty path. Carriage returns end lines like line feeds;
// empty lines and lines that are not valid UTF-8 are skipped, never the whole file.
QHash<QString, QStringList> parse(const QByteArray &text);

// For each key, the digest of the card file its first line with one recorded (a line
// that only dates a copy afresh carries none).
QHash<QString, QString> digests(const QByteArray &text);

// For each key, the copies that were dated afresh, by path, with the latest date each was
// given. A fifth field that is not such a date is ignored.
QHash<QString, QHash<QString, QDateTime>> datedCopies(const QByteArray &text);

// For each key, its copies by path with the time of the latest line written for each (one
// that dated it afresh included): no ingest wrote to the copy after that. A line keeps
// whole seconds, so the time given is the last millisecond of its second.
QHash<QString, QHash<QString, QDateTime>> recordedTimes(const QByteArray &text);

} // namespace IngestLedgerFormat
