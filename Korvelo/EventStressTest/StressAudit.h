#pragma once

#include "KorveloCore/Photos/ColorClasses.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <utility>

// The event stress run's proof at its end: every file the cards held is in the project
// with the same SHA-256, every project photo is on the backup with the same digest, every
// sidecar is mirrored byte for byte, and every sidecar the culling changed holds the last
// stars and colour class given. Photos are one kind everywhere: the photo, RAW, video and
// 360-degree files of the program's file kinds, on the cards and in the project alike.
//
// Reads files only; any thread. Hidden entries (names beginning with a point, and
// everything inside hidden folders) are left out of the project and backup listings.
namespace StressAudit {

// Stars and colour class the culling gave last, by the sidecar's path.
using Expected = QHash<QString, std::pair<int, int>>;

struct Counts
{
    int cardFiles = 0;
    // Card files that could not be read: nothing proves they arrived.
    int cardUnreadable = 0;
    int photos = 0;
    int missing = 0;
    int extraOrDuplicated = 0;
    int onBackup = 0;
    int differing = 0;
    int notOnBackup = 0;
    int sidecars = 0;
    int sidecarsDifferent = 0;
    int sidecarsMissing = 0;
    int rerated = 0;
    int wrong = 0;

    // Whether cards, project and backup agree: every card file read, nothing missing, extra,
    // differing, off the backup, unmirrored or wrongly rated.
    bool clean() const;
};

struct Result
{
    // The audit's lines, in the order they are printed, each beginning "audit: ".
    QStringList lines;
    Counts counts;
};

// `cardFiles`: every file the card scan listed; `locations`: the project's locations in
// order (a later one wins a relative path two hold); `backup`: the project's backup folder.
Result run(const QStringList &cardFiles, const QStringList &locations, const QString &backup,
           const Expected &expected, const ColorClasses &classes);

// Whether the file counts as a photo: its extension is one of the program's photo kinds.
bool isPhoto(const QString &path);

} // namespace StressAudit
