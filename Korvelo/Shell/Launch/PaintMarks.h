#pragma once

class MainController;

// The moments a launch measured from outside waits for. With "KV_PAINT_MARKS" naming a
// file, the program appends a line "window <ns>" once its main window is first painted,
// and "thumbnails <ns>" once the sheet's first screen of cells is painted with all their
// pictures; each once, after the frame went to the screen, in nanoseconds of the monotonic
// clock every process on the machine shares, so that the launcher subtracts the moment it
// started the program. Unset, nothing is watched.
//
// Main thread only.
namespace PaintMarks {

void start(MainController &main);

} // namespace PaintMarks
