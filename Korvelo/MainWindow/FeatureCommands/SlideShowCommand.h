#pragma once

#include "Korvelo/MainWindow/FeatureCommands/CommandNeighbours.h"

// "Slide Show…": the chosen photos, or every photo the sheet shows when none is chosen,
// full screen after the sheet asks how. Tags and ratings given during the show change the
// photos on the sheet, as culling keys do; the show closes itself when it ends.
//
// Thread: main thread only.
class SlideShowCommand
{
public:
    explicit SlideShowCommand(const CommandNeighbours &neighbours);

    void slideShow();

private:
    CommandNeighbours m_neighbours;
};
