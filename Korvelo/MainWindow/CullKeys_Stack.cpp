// Walking a stack in the loupe.
#include "Korvelo/MainWindow/CullKeys.h"

#include "Korvelo/Common/Beep.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/MainController.h"

void CullKeys::cycle(int delta)
{
    if (!m_main.m_library || m_main.m_mode != MainController::Mode::loupe)
        return;
    const PhotoGroups &groups = m_main.m_library->groups();
    if (m_main.m_position < 0 || m_main.m_position >= groups.size() || groups.at(m_main.m_position).size() < 2)
        return;
    const int member = m_main.m_member + delta;
    if (member < 0 || member >= int(groups.at(m_main.m_position).size())) {
        Beep::sound();
        return;
    }
    m_main.m_library->browsing();
    m_main.m_member = member;
    m_main.m_seenInStack.insert(member);
    m_main.m_cycling = delta < 1 ? -1 : 1;
    m_main.m_currentPhoto = m_main.currentPhotoIndex();
    m_main.loupeTools().moveKeepingZoom();
}
