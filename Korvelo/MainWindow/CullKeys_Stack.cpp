// Walking a stack in the loupe.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/Beep.h"
#include "Korvelo/ContactSheet/Library/Library.h"

void MainController::cycle(int delta)
{
    if (!m_library || m_mode != Mode::loupe)
        return;
    const PhotoGroups &groups = m_library->groups();
    if (m_position < 0 || m_position >= groups.size() || groups.at(m_position).size() < 2)
        return;
    const int member = m_member + delta;
    if (member < 0 || member >= int(groups.at(m_position).size())) {
        Beep::sound();
        return;
    }
    m_library->browsing();
    m_member = member;
    m_seenInStack.insert(member);
    m_cycling = delta < 1 ? -1 : 1;
    m_currentPhoto = currentPhotoIndex();
    moveKeepingZoom();
}
