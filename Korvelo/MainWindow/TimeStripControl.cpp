// The time strip under the toolbar: shown for sheets whose photos span at least an hour,
// or while the user has narrowed the sheet to a time range.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/SheetChrome/SheetContainer.h"
#include "Korvelo/SheetChrome/TimeStrip.h"

#include <algorithm>

namespace {

// A shorter sheet is one sitting: a chart of its quarter hours tells nothing.
constexpr qint64 shownFromSeconds = 3600;

} // namespace

void MainController::refreshTimeStrip()
{
    bool wanted = false;
    if (m_library) {
        QList<QDateTime> dates;
        for (const std::optional<PhotoInfo> &info : m_library->infos())
            if (info && info->captureDate)
                dates.append(*info->captureDate);
        const std::optional<SheetFilter::TimeRange> &range = m_library->filter().time;
        m_timeStrip->setDates(dates, range);
        const auto [earliest, latest] = std::minmax_element(dates.cbegin(), dates.cend());
        wanted = range || (!dates.isEmpty() && earliest->secsTo(*latest) >= shownFromSeconds);
    }
    if (wanted == !m_timeStrip->isHidden())
        return;
    m_timeStrip->setVisible(wanted);
    m_sheet->relayout();
}

void MainController::timeRangeChosen(const std::optional<SheetFilter::TimeRange> &range)
{
    if (!m_library)
        return;
    const std::optional<int> current = currentPhotoIndex();
    const QList<int> selected = selectedPhotos();
    SheetFilter filter = m_library->filter();
    filter.time = range;
    m_library->setFilter(filter);
    regroup(current, selected);
    updateStatus();
    refreshTimeStrip();
}
