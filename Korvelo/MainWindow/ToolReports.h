#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class MainController;

// What the Tools menu's batch commands share: the photos a command acts on, and the two
// ways a batch tells how it went once every photo has run.
//
// Thread: main thread only.
namespace ToolReports {

// The photos the command acts on, by index into the sheet's photos. Without a sheet,
// none and nothing said; with nothing chosen, none after a beep and the red banner
// "Select the photos to `verb` first.".
std::optional<QList<int>> photos(MainController &main, const QString &verb);

// "1 photo", "2 photos", "0 photos": `noun` with an s unless the count is 1.
QString counted(int count, const QString &noun);

// Each photo's own outcome: with failures, an alert "`title`: 7 of 9 done" listing the
// first twelve failure lines; without, the green banner "`title`: 9 photos". `count` is the
// number of photos the batch was given.
void reportEach(MainController &main, const QString &title, int count, const QStringList &failures);

// One banner for the batch: every failure line joined by "; " in red, else `success` in
// green.
void reportTogether(MainController &main, const QStringList &failures, const QString &success);

// Whether the user goes on past a question with `button` and "Cancel"; always in a
// self-test run, which asks nothing.
bool confirm(MainController &main, const QString &message, const QString &informative, const QString &button);

} // namespace ToolReports
