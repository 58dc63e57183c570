#pragma once

#include "Korvelo/CameraClock/ClockSyncModel.h"
#include "Korvelo/MainWindow/FeatureCommands/LiveNeighbours.h"

#include <QList>

#include <functional>
#include <memory>

class Library;

// The Tools menu's camera clocks: the Camera Clock window every camera photographs, and
// Sync Camera Clocks, which finds those photos on the open sheet and puts each camera's
// capture times right.
//
// Thread: main thread only.
class ClockCommands
{
public:
    explicit ClockCommands(const CommandNeighbours &neighbours);

    // Brings the Camera Clock window forward, making it when none is open.
    void showCameraClock();
    // The sheet of the open sheet's cameras and their offsets; a beep without a sheet.
    void syncClocks();
    // Gives every photo of `cameras` its capture time moved by its camera's offset, then
    // reads the sheet's facts again and says how it went; runs `done` at the end.
    static void applyClockSync(const LiveNeighbours &live, const std::shared_ptr<Library> &library,
                               const QList<ClockSyncModel::Camera> &cameras, const std::function<void()> &done);

private:
    CommandNeighbours m_neighbours;
};
