#pragma once

class EmptySheet;
class QLabel;
class ReviewBar;
class SheetContainer;
class SheetLoupe;
class SheetStatusBar;
class SheetTabBar;
class SheetToolbar;
class Sidebar;
class SidebarSplitView;
class TimeStrip;
class WindowRoot;

// The main window's views, which the controller builds in its order and the window owns:
// the navigator beside the sheet (tab bar, toolbar, time strip, review bar, grid, empty sheet, sheet
// loupe, banner) above the status bar. Every pointer is set once the window is built.
struct MainWindowViews
{
    SheetContainer *sheet = nullptr;
    SheetTabBar *tabBar = nullptr;
    SheetToolbar *toolbar = nullptr;
    TimeStrip *timeStrip = nullptr;
    ReviewBar *reviewBar = nullptr;
    EmptySheet *emptySheet = nullptr;
    SheetLoupe *sheetLoupe = nullptr;
    SheetStatusBar *statusBar = nullptr;
    Sidebar *navigator = nullptr;
    SidebarSplitView *sidebarSplit = nullptr;
    WindowRoot *windowRoot = nullptr;
    QLabel *bannerLabel = nullptr;
};
