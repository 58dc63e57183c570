// The time strip under the toolbar: shown for sheets whose photos span at least an hour,
// or while the user has narrowed the sheet to a time range.
#include "Korvelo/MainWindow/TimeStripControl.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"
#include "Korvelo/SheetChrome/SheetContainer.h"
#include "Korvelo/SheetChrome/TimeStrip.h"

#include <algorithm>

namespace {

// A shorter sheet is one sitting: a chart of its quarter hours tells nothing.
constexpr qint64 shownFromSeconds = 3600;

} // namespace

TimeStripControl::TimeStripControl(MainController &main)
    : m_main(main)
{
}

void TimeStripControl::refreshTimeStrip()
{
    bool wanted = false;
    if (m_main.library()) {
        QList<QDateTime> dates;
        for (const std::optional<PhotoInfo> &info : m_main.library()->infos())
            if (info && info->captureDate)
                dates.append(*info->captureDate);
        const std::optional<SheetFilter::TimeRange> &range = m_main.library()->filter().time;
        m_main.views().timeStrip->setDates(dates, range);
        const auto [earliest, latest] = std::minmax_element(dates.cbegin(), dates.cend());
        wanted = range || (!dates.isEmpty() && earliest->secsTo(*latest) >= shownFromSeconds);
    }
    if (wanted == !m_main.views().timeStrip->isHidden())
        return;
    m_main.views().timeStrip->setVisible(wanted);
    m_main.views().sheet->relayout();
}

void TimeStripControl::timeRangeChosen(const std::optional<SheetFilter::TimeRange> &range)
{
    if (!m_main.library())
        return;
    m_main.sheetToolbarCommands().changeFilter([&](SheetFilter &filter) { filter.time = range; });
    refreshTimeStrip();
}
