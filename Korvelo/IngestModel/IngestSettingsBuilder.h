#pragma once

#include "Korvelo/IngestModel/Video/VideoRolls.h"
#include "KorveloCore/Ingest/Settings/IngestSettings.h"
#include "KorveloCore/Ingest/Settings/SourceFile.h"
#include "KorveloCore/Photos/SequenceNumber.h"
#include "KorveloCore/Projects/Project.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Turns what an ingest window holds into the one IngestSettings value the planner reads.
// The ingest model copies its values into an Input on the main thread; build() may then
// run anywhere, and in project mode it does the slow part there: listing the folders that
// earlier ingests left in the project's locations (batch numbers, card visits, wedding card
// folders), which on a USB or network drive with tens of thousands of copies takes seconds.
// The callbacks in the result close over snapshots only, so the planner can call them on
// its own thread.
namespace IngestSettingsBuilder {

// The batch key of a planned copy: its file and card position.
using BatchKey = std::function<std::optional<QString>(const SourceFile &file, int card)>;

// The window's options outside project mode.
struct Options
{
    IngestSettings::Layout layout = IngestSettings::Layout::job;
    bool cardFolders = false;
    bool incremental = true;
    bool incrementalHistory = false;
    IngestSettings::Filter filter = IngestSettings::Filter::all;
    bool projectMode = false;
    // Live Ingest is on where it can work: every pass must leave out what it copied.
    bool liveForcesIncremental = false;
    QMap<QString, QString> nameIPTC;
    PMFolders pm;
    IngestSettings::LockFilter lockFilter = IngestSettings::LockFilter::both;
    int minCameraRating = 0;
    bool secondary = false;
    bool rename = false;
    SequenceNumber seqn;
};

// A chosen card: its root, its display name, its files as read and with the camera clock
// corrections applied.
struct Card
{
    QString url;
    QString name;
    QList<SourceFile> files;
    QList<SourceFile> corrected;
};

struct Input
{
    // Set in project mode only.
    std::optional<Project> project;
    QString primary; // empty: none
    QString backup;  // empty: none
    QString job;
    QString renameTemplate;
    bool projectRename = false;
    QString projectRenameTemplate;
    bool copyAll = false;
    QMap<QString, QString> batchNotes;
    QMap<QString, QString> batchTarget;
    // The setting "unfinishedBatches" as read.
    QMap<QString, QString> unfinishedBatches;
    Options options;
    QList<Card> cards;
    // Project mode: each camera serial of the cards with its label. Given on the main
    // thread, since giving a camera its first label stores it.
    QMap<QString, QString> cameraLabels;
    std::shared_ptr<const VideoRolls> video;
};

struct Result
{
    std::optional<IngestSettings> settings;
    // Made for a project with a folder plan that is no wedding; absent otherwise.
    std::optional<BatchKey> planBatchKey;
    // Whether the build was a project's: only then is the video registry replaced.
    bool project = false;
    std::shared_ptr<VideoRolls::Registry> videoRegistry;
};

Result build(const Input &input);
// `settings` with the window's non-project options applied.
IngestSettings withOptions(IngestSettings settings, const Options &options);

} // namespace IngestSettingsBuilder
