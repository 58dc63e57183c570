#pragma once

#include <memory>

struct SheetTab;

// The tabs a role makes for a sheet of its own, beside those opened on folders.
class TabMaking
{
public:
    virtual ~TabMaking() = default;
    virtual bool currentTabIsUntitled() const = 0;
    // An untitled tab, made current and shown.
    virtual void newTab() = 0;
    // Adds `tab` after the others as the current one; showing it is the caller's.
    virtual void appendCurrentTab(std::shared_ptr<SheetTab> tab) = 0;
    // Stores the shown tab's selection, scroll offset and position into its record.
    virtual void saveTabState() = 0;
};
