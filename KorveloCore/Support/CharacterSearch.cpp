#include "KorveloCore/Support/CharacterSearch.h"

#include "KorveloCore/Support/UnicodeText.h"

namespace {

// Below U+0300 (where the combining marks begin) only CR LF joins code units into one
// character, so such texts need no boundary analysis.
bool everyPositionIsBoundary(const QString &text)
{
    char16_t previous = 0;
    for (const QChar c : text) {
        if (c.unicode() >= 0x300 || (previous == u'\r' && c.unicode() == u'\n'))
            return false;
        previous = c.unicode();
    }
    return true;
}

} // namespace

CharacterSearch::CharacterSearch(const QString &text)
    : m_text(text)
{
    if (everyPositionIsBoundary(text))
        return;
    m_boundaries.fill(false, text.size() + 1);
    m_boundaries[0] = true;
    for (const qsizetype end : UnicodeText::characterEnds(text))
        m_boundaries[end] = true;
}

bool CharacterSearch::isBoundary(qsizetype position) const
{
    if (position < 0 || position > m_text.size())
        return false;
    return m_boundaries.isEmpty() || m_boundaries.at(position);
}

qsizetype CharacterSearch::indexOf(const QString &needle, qsizetype from) const
{
    if (needle.isEmpty())
        return -1;
    for (qsizetype found = m_text.indexOf(needle, from); found >= 0; found = m_text.indexOf(needle, found + 1)) {
        if (isBoundary(found) && isBoundary(found + needle.size()))
            return found;
    }
    return -1;
}

qsizetype CharacterSearch::lastIndexOf(const QString &needle, qsizetype end) const
{
    if (needle.isEmpty() || end < needle.size())
        return -1;
    for (qsizetype found = m_text.lastIndexOf(needle, end - needle.size()); found >= 0;
         found = found > 0 ? m_text.lastIndexOf(needle, found - 1) : -1) {
        if (isBoundary(found) && isBoundary(found + needle.size()))
            return found;
    }
    return -1;
}
