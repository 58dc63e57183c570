#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// Each project's history of its backups: one tab-separated line per closed backup group,
// in "Backup logs" in the application-support folder, one file per project and one
// ("Other") for backups outside every project. Files are only ever appended to.
//
// A project is named by its folder's cleaned path (no trailing "/"), or by empty text.
// Main thread only: the feed's sweep is the one writer, so lines never interleave.
namespace BackupLog {

struct Entry
{
    QDateTime at;      // when the group's last copy finished
    bool ok = true;    // no copy of the group failed
    QString what;      // the group's label
    qint64 count = 0;  // copies made
    qint64 failed = 0; // copies that failed
    QString kind;      // "photos", "selects", "lightroom" or "changes"; read back as stored
    bool retry = false; // the copies an earlier line left failed, made once the drive was back

    friend bool operator==(const Entry &, const Entry &) = default;
};

QString folder();
// The stem (the project folder's name, "Other" for none), a space, the first six bytes of
// the SHA-256 of the project text in hexadecimal, ".log".
QString file(const QString &project);

// Adds one line at the end of the project's file. Never fails visibly: a line that can't
// be written is lost, with one log line saying why; nothing earlier is ever rewritten.
void append(const QString &project, const Entry &entry);
// Every readable entry, oldest first; empty for a missing or non-UTF-8 file.
QList<Entry> read(const QString &project);
void remove(const QString &project);

// The line of an entry, ended by a line feed; a retry adds a seventh field, "retry",
// which readers of six fields pass over. Tabs, carriage returns and line feeds in
// the label become spaces: a label comes from folder names, and must never make a line
// of its own.
QByteArray line(const Entry &entry);
// The entries of a file's bytes; damaged lines are skipped, the others still read.
QList<Entry> parse(const QByteArray &bytes);

// The times the feed and the window show: the hour and minute, and the day with its
// weekday ("14:30" and "Fri 14 Jun" in Britain, "2:30 PM" and "Fri, Jun 14" in the United
// States), in the desktop's locale and the user's time zone.
QString timeText(const QDateTime &at);
// What follows the copies of a retry where the feed and the window count them: "backed
// up" (or "synced", for changes) and " after the drive came back".
QString retryText(bool changes);
QString dayText(const QDateTime &at);

} // namespace BackupLog
