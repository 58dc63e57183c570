#pragma once

#include "Korvelo/ContactSheet/Library/SheetFilter.h"

#include <optional>

class SheetFiltering;
class ShownLibrary;
class WindowViews;

// The time strip under the sheet's toolbar: filled with the shown sheet's capture dates,
// and the time range chosen on it narrowing the sheet.
//
// Thread: main thread only.
class TimeStripControl
{
public:
    TimeStripControl(const ShownLibrary &sheet, const WindowViews &views, SheetFiltering &filtering);

    // Shows the time strip when the shown sheet's capture dates span an hour or a time
    // range is chosen, fills it, and hides it otherwise.
    void refreshTimeStrip();
    // The strip's choice: the shown sheet shows only the photos taken in `range` (none:
    // every photo), keeping the current photo and the selection where they still show.
    void timeRangeChosen(const std::optional<SheetFilter::TimeRange> &range);

private:
    const ShownLibrary &m_sheet;
    const WindowViews &m_views;
    SheetFiltering &m_filtering;
};
