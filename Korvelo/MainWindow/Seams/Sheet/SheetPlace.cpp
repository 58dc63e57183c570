/*
 * Moves the user's place in the sheet; headFor() has to run before a move, since it compares with
 * the m_position overwritten here.
 */
#include "Korvelo/MainWindow/Seams/Sheet/SheetPlace.h"

void SheetPlace::enterGroup(int position)
{
    enterMember(position, 0);
}

void SheetPlace::enterMember(int position, int member)
{
    m_position = position;
    m_member = member;
    m_cycling = 0;
    m_seenInStack = {member};
}

void SheetPlace::cycleTo(int member, int cycling)
{
    m_member = member;
    // After entering at member 0, cycling to 2 leaves {0, 2}.
    m_seenInStack.insert(member);
    m_cycling = cycling;
}

void SheetPlace::keepAt(int position, int member)
{
    m_position = position;
    m_member = member;
}

std::optional<int> SheetPlace::visiblePosition(const QString &path) const
{
    const auto found = m_visiblePosition.constFind(path);
    // A path not visible gives none, as 0 is itself a position.
    if (found == m_visiblePosition.cend())
        return std::nullopt;
    return *found;
}
