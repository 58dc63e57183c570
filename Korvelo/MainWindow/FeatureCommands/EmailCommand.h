#pragma once

#include "Korvelo/MainWindow/FeatureCommands/CommandNeighbours.h"

// "Send Photos via Email…": the e-mail dialog as a sheet on the main window, for the
// chosen photos (none without a sheet, when only the settings can be kept); its Send or
// Make Email runs the e-mail of those photos.
//
// Thread: main thread only.
class EmailCommand
{
public:
    explicit EmailCommand(const CommandNeighbours &neighbours);

    void emailPhotos();

private:
    CommandNeighbours m_neighbours;
};
