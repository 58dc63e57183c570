#pragma once

#include "Korvelo/MainWindow/Seams/Window/BuiltLater.h"
#include "Korvelo/MainWindow/Seams/Sheet/StatusSaying.h"

#include <QObject>
#include <QString>

class BackupStatusLine;
class CellSelection;
class CommandTargets;
class LoupeRefresh;
class ProjectViewShowing;
class ReferencePicture;
class SheetPlace;
class ShownGrid;
class ShownLibrary;
class WindowViews;

// The status line below the sheet: what is selected and how big it is, what shows of how
// much, whether a filter hides photos, the folder's other files and a lone photo's path;
// and the refresh of one photo's cell.
//
// Threads: main thread only.
class SheetStatus : public QObject, public StatusSaying
{
    Q_OBJECT

public:
    // Given the first operation photo's path by updateStatus(); set by whoever opens the
    // Content Credentials panel, which loads it while the panel shows and holds another file.
    std::function<void(const QString &photo)> onCredentialsPhoto;
    // Called by updateStatus(); the window, once built, points it at refreshStatus().
    std::function<void()> onStatusChanged;
    // What the status line reads and refreshes, each through the part of its owner it needs.
    struct Neighbours
    {
        ShownLibrary &sheet;
        ShownGrid &grid;
        WindowViews &views;
        const SheetPlace &place;
        CellSelection &cells;
        CommandTargets &targets;
        BuiltLater<BackupStatusLine> backup;
        BuiltLater<LoupeRefresh> loupe;
        BuiltLater<ReferencePicture> reference;
        BuiltLater<ProjectViewShowing> project;
    };
    explicit SheetStatus(const Neighbours &neighbours);

    // Runs after every change of selection, filter, sort, grouping or shown tab.
    void updateStatus() override;
    // Runs after a command that looks for photos (a Select command, a view filter) in
    // place of updateStatus(): when it found none, the status line says so until the next
    // change.
    void updateStatusAfterSearch(bool found) override;
    // Runs after a command whose effect the sheet may not show (nothing to clear, a folder
    // read again unchanged) in place of updateStatus(): the status line starts with `said`
    // until the next change.
    void updateStatusSaying(const QString &said) override;
    // What the line says of the last such command; empty when it says nothing.
    const QString &said() const { return m_said; }
    // Rebuilds the status line below the sheet (and the backup part first); the navigator
    // highlights a lone selected photo's folder.
    void refreshStatus();
    // The status line's text for the shown sheet, its parts joined by "  ·  ".
    QString statusLine();
    // The photo with this index changed: its cell repaints, and so does the loupe's or the
    // reference pane's picture when it shows the photo.
    void photoChanged(int index);
    // "1 photo", "1,234 photos".
    static QString photoCount(qsizetype count);

private:
    // A lone selected photo's folder is the one the navigator's tree selects.
    void highlightLonePhotosFolder();

    Neighbours m_neighbours;
    QString m_said;
};
