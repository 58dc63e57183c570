#pragma once

#include <QList>

#include <memory>

struct SheetTab;

// The window's tabs of sheets, and the choice of the one shown.
class TabChoosing
{
public:
    virtual ~TabChoosing() = default;

    virtual const QList<std::shared_ptr<SheetTab>> &tabs() const = 0;
    virtual int currentTab() const = 0;
    virtual void selectTab(int index) = 0;
};
