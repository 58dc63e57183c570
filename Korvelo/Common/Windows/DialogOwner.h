#pragma once

class QWidget;

// The window a new dialog or message box belongs to when its maker holds none: the window
// manager keeps a dialog over the window it belongs to, where a dialog of no window may
// open behind the one the user looks at.
//
// Main thread only.
namespace DialogOwner {

// The modal window in front, else the window the user works in, else the main window;
// none before any window shows.
QWidget *window();

// The program's main window, which lives as long as the program: the owner of windows
// that are kept after they are closed. None before it is made.
QWidget *mainWindow();

} // namespace DialogOwner
