#pragma once

#include "Korvelo/Navigator/SheetWatch.h"

#include <QPoint>
#include <QSet>

#include <memory>
#include <optional>

class Library;

// One open tab of the main window: its sheet and the place the user left it. Shared by
// reference (the tab list, the watched tab and pending checks hold the same record); a
// tab's library never changes, so new content replaces the whole record.
//
// Thread: main thread only.
struct SheetTab
{
    explicit SheetTab(std::shared_ptr<Library> library = nullptr)
        : library(std::move(library))
    {
    }

    const std::shared_ptr<Library> library; // none for an untitled tab
    QSet<int> selected;  // photo indices selected when the tab was left, or to select at first show
    QPoint scroll;       // the grid's scroll offset when the tab was left
    int position = 0;    // the controller's current position when the tab was left
    bool stale = false;  // its folders changed unseen: rescan when next shown
    // The listing taken when the tab's folder watch stopped, so showing it again reports
    // what changed meanwhile; none while watched or never left.
    std::optional<SheetWatch::Mark> watchedUntil;
};
