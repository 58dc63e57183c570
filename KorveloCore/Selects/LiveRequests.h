#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The record of a project's live requests: photos sent ahead of the rest during an event,
// each request numbered, and which of those photos a Selects batch has taken in since.
// One JSON file per project in <support>/Live requests, behind a process-wide cache that
// is the truth once a project's record is loaded or saved.
//
// Projects are keyed by the standardised path of their home folder, the text Lightroom
// jobs carry as "project".
//
// Thread: main thread only.
namespace LiveRequests {

struct Request
{
    QString id = {};
    qint64 number = 0;
    QDateTime at = {};
    QString name = {};
    std::optional<QString> preset = {};
    QStringList photos = {};
    QStringList selects = {};

    // "03 · 14:25 Speakers": names the request's Lightroom collection and export folder.
    QString title() const;
    bool operator==(const Request &) const = default;
};

struct Store
{
    QList<Request> requests = {};
    QSet<QString> batched = {};
    bool operator==(const Store &) const = default;
};

QString folder();
// "<folder name> <12 hex digits of the path's SHA-256>.json", so two projects of one
// name in different places keep apart.
QString file(const QString &project);

Store load(const QString &project);
// Stores the record (the cache first). A file that didn't read is set aside as
// "<file>.damaged-<UTC time>" before it is replaced. Returns why the file couldn't be
// written; the cache keeps the new record all the same.
std::optional<QString> save(const QString &project, const Store &store);
void remove(const QString &project);

QSet<QString> sent(const QString &project);
// The photos of the project's requests that no batch has taken in, in order, once each.
QStringList unbatched(const QString &project);

} // namespace LiveRequests
