#pragma once

#include "Platform/Files/DurableAppend.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

// The log of capture times written into RAW files, ".korvelo-capture-times.tsv": one
// line per time written in or put back, so that each file can be given its camera's own
// time again. Tab-separated UTF-8 lines; paths come from card file names, outside input,
// so fields are escaped as the ingest ledger escapes them. Any thread; callers appending
// from several threads hold their own lock.
namespace RawTimesLog {

inline const QString fileName = QStringLiteral(".korvelo-capture-times.tsv");

// A path's times not put back yet: the camera's own and the last one written in.
struct Entry
{
    QString cameraTime;
    QString written;

    bool operator==(const Entry &) const = default;
};

QByteArray header();
// A time written in: the path, the camera's time, the time written, the run's start.
QByteArray writtenLine(const QString &relative, const QString &cameraTime, const QString &written, const QDateTime &when);
// A camera's time put back: the path, that time, the time the file held before.
QByteArray putBackLine(const QString &relative, const QString &cameraTime, const QString &held, const QDateTime &when);

// The entries by path, lines applied in order: a put-back removes its path's entry, a
// time written sets it, keeping the camera's time of an entry not put back (a file
// written twice keeps its camera's own time). The header and lines of fewer than three
// fields are ignored; a file that is not UTF-8 gives none; carriage returns before line feeds are
// dropped; escaped fields are unescaped, older lines read as they were written.
QHash<QString, Entry> parse(const QByteArray &text);
// The log at `path`; none when it can't be read.
QHash<QString, Entry> read(const QString &path);

// Makes sure a line can be appended: the log is created with its header when missing,
// and opened for appending. Nothing when it can be, else why not.
std::optional<DurableAppend::Failure> prepare(const QString &path);
// Appends lines (the header first when the log is new) and flushes them.
std::optional<DurableAppend::Failure> append(const QString &path, const QByteArray &lines);

} // namespace RawTimesLog
