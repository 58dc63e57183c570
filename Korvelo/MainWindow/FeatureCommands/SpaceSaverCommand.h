#pragma once

#include "Korvelo/MainWindow/FeatureCommands/CommandNeighbours.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Space Saver from the main window: on the files of the photos a command acts on (a
// pair's RAW half and sidecars counted as left alone), or on the JPEGs of folders (the
// sheet's, or those the navigator's menu was opened on). The Space Saver window opens as
// a sheet over a fresh batch; a run that rewrote originals has the sheet read again.
// Nothing is kept between calls.
//
// Thread: main thread only.
class SpaceSaverCommand
{
public:
    explicit SpaceSaverCommand(const CommandNeighbours &neighbours);

    void selected();
    // Every JPEG once, however the folders overlap.
    void folders(const std::optional<QStringList> &folders, bool deep);
    void batch(const QStringList &jpegs, int others, const QString &root);
    // The drop window, for folders and photos from anywhere.
    void dropper();

private:
    // Reads the sheet again after a run rewrote photos in place.
    std::function<void()> rescan();
    void refuse(const QString &title, const QString &detail);

    CommandNeighbours m_neighbours;
};
