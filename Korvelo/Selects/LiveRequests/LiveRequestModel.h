#pragma once

#include "KorveloCore/Selects/LightroomLink.h"
#include "KorveloCore/Selects/LiveRequests.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What the live request sheet asks before photos are sent ahead of the rest: a name or the
// project's last request, a preset of the Lightroom plug-in and whether it exports at once.
// The plug-in's report is read once, when the sheet opens. Only the export choice outlives
// the sheet ("liveRequestExport"), stored as soon as it changes so Cancel keeps it too.
//
// Thread: main thread only.
class LiveRequestModel
{
public:
    LiveRequestModel(int count, std::optional<LiveRequests::Request> last, qint64 next, bool rawsAndFinals);

    const int count;
    const std::optional<LiveRequests::Request> last;
    const qint64 next;
    // Where the run makes the request's folder: among the finals when they are kept apart.
    const bool rawsAndFinals;
    const LightroomLink::Settings settings;

    QString name;

    bool addToLast() const { return m_addToLast; }
    // Adding to the last request takes its preset (the default when Lightroom no longer
    // has it); a new request starts from the default.
    void setAddToLast(bool on);
    // Empty: no preset.
    QString preset;
    bool exportNow() const { return m_export; }
    void setExportNow(bool on);

    // "Send 3 Photos to Live-Requests".
    QString title() const;
    // The request the photos go into, as it will be titled.
    QString requestTitle(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
    // Where the photos turn up, in Lightroom and on disk.
    QString note(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;

private:
    QString defaultPreset() const;
    // The last request's preset, when the plug-in still offers it.
    QString lastPreset() const;

    bool m_addToLast = false;
    bool m_export = false;
};
