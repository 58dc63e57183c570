#pragma once

class CommandTargets;
class CommandWindow;
class FileBatches;
class OutputRuns;
class PanelShowing;
class SheetLoading;
class UserMessages;

// What the menu commands reach of the main window, each through the part of its owner
// they need. The controller hands them out (MainController::commandNeighbours()); a
// command copies them, so it can be made for each use and still answer later.
struct CommandNeighbours
{
    CommandWindow &window;
    CommandTargets &targets;
    UserMessages &messages;
    SheetLoading &loading;
    FileBatches &files;
    PanelShowing &panels;
    OutputRuns &output;
};
