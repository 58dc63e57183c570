#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Folders read into sheets: opened as one, or the shown sheet's read again.
class SheetLoading
{
public:
    virtual ~SheetLoading() = default;

    // In the shown tab or, with `newTab`, a new one; `ask` allows the stacks question,
    // `recursive` reads subfolders, `background` adds the tab without showing it.
    virtual void open(const QStringList &folders, bool ask, bool newTab, bool recursive, bool background) = 0;
    // `select` (photo paths) is selected after; none keeps the selection.
    virtual void rescan(const std::optional<QSet<QString>> &select) = 0;
};
