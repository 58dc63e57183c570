#pragma once

#include "Korvelo/MainWindow/FeatureCommands/CommandNeighbours.h"

// The Tools menu's batches over the chosen photos' metadata: capture times moved, the
// stated resolution set, colour classes and ratings remapped, rating, colour class and
// tag written again, IPTC metadata deleted, crops removed. Each asks on the main thread
// (a prompt sheet or a question), then runs its photos one after another on the sheet's
// write queue and reports once at the end; the window stays free meanwhile.
//
// Thread: main thread only.
class MetadataToolCommands
{
public:
    explicit MetadataToolCommands(const CommandNeighbours &neighbours);

    void adjustTimes();
    void changeResolution();
    // Opens on the direction the menu item named.
    void remap(bool toRating);
    void updateXMP();
    void deleteMetadata();
    void removeCrops();

private:
    CommandNeighbours m_neighbours;
};
