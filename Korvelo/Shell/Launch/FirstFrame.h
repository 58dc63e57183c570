#pragma once

#include <functional>

class QWidget;

// Work that waits for a window's first frame: it runs from the event loop right after the
// event that first painted the window (the frame is then on the screen), once, in the
// order it was asked for. Work asked for after that frame never runs.
//
// Main thread only.
namespace FirstFrame {

void then(QWidget *window, std::function<void()> work);

} // namespace FirstFrame
