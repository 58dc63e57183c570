#pragma once

#include <QSet>
#include <QString>

#include <optional>

// The Find panels on the shown sheet.
class FindShowing
{
public:
    virtual ~FindShowing() = default;
    // Shows the Find panel, or with `replace` the Find and Replace panel. With `only`, the
    // search is limited to those places.
    virtual void showFind(bool replace, const std::optional<QSet<QString>> &only) = 0;
};
