// The time strip under the toolbar: shown for sheets whose photos span at least an hour,
// or while the user has narrowed the sheet to a time range.
#include "Korvelo/MainWindow/TimeStripControl.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetFiltering.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownLibrary.h"
#include "Korvelo/MainWindow/Seams/Window/WindowViews.h"
#include "Korvelo/SheetChrome/SheetContainer.h"
#include "Korvelo/SheetChrome/TimeStrip.h"

#include <algorithm>

namespace {

// A shorter sheet is one sitting: a chart of its quarter hours tells nothing.
constexpr qint64 shownFromSeconds = 3600;

} // namespace

TimeStripControl::TimeStripControl(const ShownLibrary &sheet, const WindowViews &views, SheetFiltering &filtering)
    : m_sheet(sheet)
    , m_views(views)
    , m_filtering(filtering)
{
}

void TimeStripControl::refreshTimeStrip()
{
    bool wanted = false;
    if (m_sheet.library()) {
        QList<QDateTime> dates;
        for (const std::optional<PhotoInfo> &info : m_sheet.library()->infos())
            if (info && info->captureDate)
                dates.append(*info->captureDate);
        const std::optional<SheetFilter::TimeRange> &range = m_sheet.library()->filter().time;
        m_views.views().timeStrip->setDates(dates, range);
        const auto [earliest, latest] = std::minmax_element(dates.cbegin(), dates.cend());
        wanted = range || (!dates.isEmpty() && earliest->secsTo(*latest) >= shownFromSeconds);
    }
    if (wanted == !m_views.views().timeStrip->isHidden())
        return;
    m_views.views().timeStrip->setVisible(wanted);
    m_views.views().sheet->relayout();
}

void TimeStripControl::timeRangeChosen(const std::optional<SheetFilter::TimeRange> &range)
{
    if (!m_sheet.library())
        return;
    m_filtering.changeFilter([&](SheetFilter &filter) { filter.time = range; });
    refreshTimeStrip();
}
