#pragma once

#include "KorveloCore/Photos/Photo.h"
#include "KorveloCore/Projects/Project.h"
#include "KorveloCore/Selects/LightroomLink.h"
#include "KorveloCore/Selects/LiveRequests.h"
#include "KorveloCore/Selects/Selects.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Sending photos ahead of the rest: they are copied into the project's Selects folders like
// any pick, then recorded as a numbered request, given a folder of their own and handed to
// the Lightroom plug-in as a "request" job. Nothing is recorded unless every copy succeeded,
// and a request whose record or job didn't reach the disk is never reported as sent.
//
// plan and copy block the calling thread; record runs on the main thread (the store's).
namespace LiveRequestSend {

struct Planned
{
    QList<Selects::Entry> entries;
    // Where each requested photo lies in Selects once copied, in the order asked.
    QStringList targets;
};
Planned plan(const QList<Photo> &photos, const Project &project);
// The copies with their backups queued; the failure lines.
QStringList copy(const Planned &planned, const Project &project);

// What the sheet chose.
struct Choice
{
    bool addToLast = false;
    std::optional<QString> preset;
    QString name;
    bool exportNow = false;
};

struct Recorded
{
    LiveRequests::Request request;
    QString folder;
    // Why the store couldn't be written; empty when it was.
    std::optional<QString> saveFailure;
    // Why the request's folder couldn't be made; empty when it was.
    std::optional<QString> folderFailure;
    LightroomLink::Written job;
};

// Adds the photos to the project's last request, or makes the next numbered one, then makes
// its folder and writes its job.
Recorded record(const Project &project, const QList<Photo> &photos, const QStringList &targets, const Choice &choice,
                const QDateTime &now = QDateTime::currentDateTimeUtc());

// The copy failures as one alert's message.
QString failureMessage(const QStringList &failures);

// The banner after recording: whether it is good news, and its text.
struct Outcome
{
    bool good = false;
    QString text;
};
Outcome outcome(int count, const Recorded &recorded, bool lightroomOpen, const std::optional<QString> &backTo);

} // namespace LiveRequestSend
