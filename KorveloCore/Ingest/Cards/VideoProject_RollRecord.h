#pragma once

#include "KorveloCore/Ingest/Cards/VideoClock.h"
#include "KorveloCore/Ingest/Cards/VideoProject.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

namespace VideoProject {

// What the report writer knows of one roll, stored beside the reports; the timeline is made
// from these. The JSON names never change.
struct RollRecord
{
    QString roll;   // A001
    QString day;    // the roll's day folder
    QString who;    // the videographer
    QString camera; // as the reports name it
    QString letter;
    // The roll's folder below the root readers are given: a clip lies at root, this path,
    // then its key in `clips`.
    QString folder;
    QMap<QString, ClipInfo> clips; // path below the roll's folder → facts
    std::optional<VideoClock::Result> clock;

    // Dates as ISO 8601 text; an absent clock left out.
    QJsonObject toJson() const;
    // None when a member is missing or of the wrong type.
    static std::optional<RollRecord> fromJson(const QJsonObject &json);
    friend bool operator==(const RollRecord &, const RollRecord &) = default;
};

} // namespace VideoProject
