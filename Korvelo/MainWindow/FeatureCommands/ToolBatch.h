#pragma once

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/FeatureCommands/LiveNeighbours.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct Alert;

// What every batch of the Tools menu shares: the photos it acts on, and its one report
// at the end, once all its photos have run on the sheet's write queue.
//
// Thread: main thread only.
namespace ToolBatch {

// The chosen photos; none without a sheet, and none after a beep and the red banner
// "Select the photos to <verb> first." when nothing is chosen.
std::optional<QList<int>> photos(const CommandNeighbours &neighbours, const QString &verb);

// Whether the user goes on past `question`, whose first button goes on; always in a
// self-test run, which asks nothing.
bool confirm(const CommandNeighbours &neighbours, const Alert &question);

// Report form A: with failures, an alert "<title>: <done> of <count> done" listing the
// first 12 failure lines; without, the green banner "<title>: <count> photo(s)". Nothing
// once the window is gone; in a self-test run the alert goes to the log.
void reportCount(const LiveNeighbours &live, const QString &title, qsizetype count,
                 const QStringList &failures);

// What the sheet reads again once a batch has changed its photos' files.
enum class Refresh { nothing, facts, folder };

// Runs `operation` over `targets` of `library` on the sheet's write queue, then reports in
// form A under `title`. `refresh` names what the sheet reads again: the photos' facts after
// the report, or the whole folder (new files) before it, since a new sheet hides any banner.
void runCounted(const LiveNeighbours &live, Library &library, const QList<int> &targets,
                Library::Operation operation, const QString &title, Refresh refresh = Refresh::nothing);

// Report form B: every failure line in one red banner, else `success` in a green one.
void reportBanner(const LiveNeighbours &live, const QString &success, const QStringList &failures);

// The first failure lines an alert lists; the message still counts them all.
inline constexpr int listedFailures = 12;

} // namespace ToolBatch
