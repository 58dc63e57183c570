#pragma once

#include <QStringList>

#include <chrono>
#include <memory>

class Library;
struct SheetTab;

// The changes to the window's tabs that the roles keeping sheets in step with the disk, or
// regrouping them, ask the tabs for.
class TabChanges
{
public:
    // A newly shown sheet whose stacking ends this soon needs no waiting sheet.
    static constexpr std::chrono::milliseconds stacksOpenedWait{1000};

    virtual ~TabChanges() = default;
    // Puts `tab` in place of the current one (there is one); showing it is the caller's.
    virtual void replaceCurrentTab(std::shared_ptr<SheetTab> tab) = 0;
    // Tabs whose folders lie in or hold one of `folders` are rescanned (the shown tab in
    // the grid) or marked stale.
    virtual void ingestFinished(const QStringList &folders) = 0;
    // Shows the wait-for-stacks sheet `after` this long, unless stacking has ended by then.
    virtual void waitForStacksSoon(const std::shared_ptr<Library> &library, std::chrono::milliseconds after) = 0;
    // Titles the window after the shown sheet and shows how far its stacking has come.
    virtual void updateTitle() = 0;
};
