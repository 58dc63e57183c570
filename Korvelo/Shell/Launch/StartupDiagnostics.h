#pragma once

#include "Korvelo/ContactSheet/Library/SortMethod.h"
#include "KorveloCore/Projects/Project.h"

#include <QList>
#include <QString>

#include <functional>

class MainController;

// The measured launches that environment variables ask for, started at step 2 of the
// start-up: "KV_HANG_LOG" (the hang watch), "KV_PEOPLE_FOLDER" and
// "KV_PEOPLE_FOLDER_ONLY" (the People window of a folder, 2 s after start-up),
// "KV_AUTOCULL" (automatic culling) with "KV_AUTOCULL_OPEN" (a timed open of a folder in
// the loupe), "KV_PEOPLE_SCAN" (a timed people scan of a project, then a report on the
// person tab it opens) and "KV_PAINT_MARKS" (the moments of the first paints, see
// PaintMarks). Unset variables start nothing; values that can't be used end their
// sequence quietly. Notes go to the hang log only while it runs.
//
// Main thread only.
namespace StartupDiagnostics {

// What the sequences use of the people scanner and window, which are built apart; a
// sequence whose part is unset ends there quietly.
struct People
{
    // The People window of a folder, with or without its subfolders.
    std::function<void(const QString &folder, bool recursive)> showFolder;
    // Starts the scan of a whole project.
    std::function<void(const Project &project)> scan;
    // Whether the project (by its standardised folder path) is still being scanned.
    std::function<bool(const QString &projectKey)> isScanning;
    // How many photos each of the project's people appears in, in the scanner's order.
    std::function<QList<int>(const QString &projectKey)> photosPerPerson;
    // Opens the photos of the project's person at `person` (index in that order) from
    // `scope`, with subfolders when `recursive`.
    std::function<void(const Project &project, int person, const QString &scope, bool recursive)> openPerson;
};

// Reads the variables and starts what they ask for.
void start(MainController &main, const People &people);

// The person tab's note: "person tab <name>: <n> photos, sort <sort>; sizes first <five>
// … last <five>; in order: <whether no size grows>". Face sizes in display order, -1
// where a photo has none.
QString personTabReport(const QString &displayName, const QList<double> &faceSizes, SortMethod sort);

} // namespace StartupDiagnostics
