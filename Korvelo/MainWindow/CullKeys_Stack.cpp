// Walking a stack in the loupe.
#include "Korvelo/MainWindow/CullKeys.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeZoomControl.h"

// Moves the loupe through the frames of the current stack and keeps the zoom as it goes. A
// position outside the groups, or a stack of one frame, does nothing and stays silent. The ends
// don't wrap: in a stack of 3, going 1 on from member 2 gives 3, which beeps and leaves the place
// alone.
void CullKeys::cycle(int delta)
{
    if (!m_sheet.library() || m_sheet.place().mode() != SheetPlace::Mode::loupe)
        return;
    const PhotoGroups &groups = m_sheet.library()->groups();
    if (m_sheet.place().position() < 0 || m_sheet.place().position() >= groups.size() || groups.at(m_sheet.place().position()).size() < 2)
        return;
    const int member = m_sheet.place().member() + delta;
    if (member < 0 || member >= int(groups.at(m_sheet.place().position()).size())) {
        Beep::sound();
        return;
    }
    m_sheet.library()->browsing();
    m_sheet.place().cycleTo(member, delta < 1 ? -1 : 1);
    m_sheet.place().setCurrentPhoto(m_sheet.currentPhotoIndex());
    m_zoom.moveKeepingZoom();
}
