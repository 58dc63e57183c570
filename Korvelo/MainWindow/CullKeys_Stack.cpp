// Walking a stack in the loupe.
#include "Korvelo/MainWindow/CullKeys.h"

#include "Korvelo/Common/Beep.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/MainController.h"

void CullKeys::cycle(int delta)
{
    if (!m_main.library() || m_main.place().mode() != MainController::Mode::loupe)
        return;
    const PhotoGroups &groups = m_main.library()->groups();
    if (m_main.place().position() < 0 || m_main.place().position() >= groups.size() || groups.at(m_main.place().position()).size() < 2)
        return;
    const int member = m_main.place().member() + delta;
    if (member < 0 || member >= int(groups.at(m_main.place().position()).size())) {
        Beep::sound();
        return;
    }
    m_main.library()->browsing();
    m_main.place().cycleTo(member, delta < 1 ? -1 : 1);
    m_main.place().setCurrentPhoto(m_main.currentPhotoIndex());
    m_main.loupeTools().moveKeepingZoom();
}
