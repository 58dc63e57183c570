#pragma once

#include "Korvelo/IngestModel/BatchSummary.h"
#include "Korvelo/IngestModel/Folders/FolderTree.h"
#include "Korvelo/IngestModel/IngestSettingsBuilder.h"
#include "KorveloCore/Ingest/Cards/IngestCount.h"
#include "KorveloCore/Ingest/Planning/IngestLedger.h"
#include "KorveloCore/Ingest/Settings/SourcePlan.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The background half of one replan: from plain copies of the ingest window's state to a
// plan with everything the window shows of it. Settings, plan, folder tree, free space,
// batches and the drive facts the blockers read are all made here, since each may wait
// on a slow or unreachable drive, and the main thread must never wait on one.
namespace Replanning {

// One day of photos and videos from outside the project's days on a card; or, under
// undatedKey, the photos without a capture date whose files are dated outside them.
struct OffDate
{
    QString key; // "yyyy-MM-dd", or undatedKey
    IngestCount count;
    friend bool operator==(const OffDate &, const OffDate &) = default;
};
using OffDates = QMap<QString, QList<OffDate>>; // card → its off days, by key
inline const QString undatedKey = QStringLiteral("undated");

// What the blockers and warnings need to know of a folder's drive.
struct DriveFacts
{
    QString volumeName; // what the user calls the drive; " (not plugged in)" after it when it is unplugged
    QString driveName;  // its label, else its mount point's last component
    QString mountPoint; // empty when no mount holds the folder
    bool connected = true;
    bool holdsMounts = false; // no mount itself, but drives are mounted in it (/media/$USER)
    bool exists = false;
};

struct Snapshot
{
    IngestSettingsBuilder::Input input; // the settings to build, with the chosen cards
    QStringList urls;                   // the chosen cards
    QList<QList<SourceFile>> files;     // their files, clocks corrected
    std::optional<int> limit;
    std::shared_ptr<const IngestLedger> ledger;
    std::optional<Project> project; // in project mode
    // Whether an off day's files are copied: the user's choice, else the default.
    std::function<bool(const QString &key)> keepsDay;
    QSet<QString> leftOut;
    // Folders whose drives the checks ask about, and the selected sources' roots.
    QStringList folders;
    QStringList selected;
};

struct Result
{
    IngestSettingsBuilder::Result built;
    OffDates offDates;
    QMap<QString, IngestCount> leftOutPhotos;
    QList<SourcePlan> plans;
    FolderTree tree;
    QMap<QString, qint64> free;
    QList<BatchSummary::Batch> batches;
    QList<BatchSummary::WeddingCard> weddingCards;
    QMap<QString, DriveFacts> drives; // by folder of Snapshot::folders
    QMap<QString, QString> cardDrives; // selected source → its card's mount point
    // Folder of Snapshot::folders → the mount points of cardDrives it lies on. Worked out
    // here: following links and comparing devices reads the card.
    QMap<QString, QSet<QString>> cardsHolding;
};

// The destination the placeholder settings name until the user chooses one.
inline const QString placeholderDestination = QStringLiteral("/nonexistent-korvelo-destination");

Result run(const Snapshot &snapshot);
// Whether a file is a photo: a RAW file, a JPEG, a HEIF.
bool isPhoto(const QString &path);
DriveFacts driveFacts(const QString &folder);

} // namespace Replanning
