#pragma once

#include "Korvelo/MainWindow/FeatureCommands/CommandNeighbours.h"

#include <QList>

class QWidget;

// The upload sheet: the saved connections, what is sent, and Upload, which sends the
// photos it was opened for from the sheet shown then.
//
// Thread: main thread only.
class UploadCommand
{
public:
    explicit UploadCommand(const CommandNeighbours &neighbours);

    // Shows the sheet on `on`, else on the main window, for the photos at `ids`.
    void present(const QList<int> &ids, QWidget *on);

private:
    CommandNeighbours m_neighbours;
};
