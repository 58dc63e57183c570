#pragma once

#include <QList>
#include <QString>

// Finds texts inside one text as whole characters (grapheme clusters): a match never
// starts or ends inside a character, so "=" does not match the "=" of "=" followed by a
// combining mark, and a search for "e" does not cut "e" + U+0301 in two. Positions are
// UTF-16 indexes into the text. Keeps a reference to the text: use it while the text
// lives. Any thread; no shared state.
class CharacterSearch
{
public:
    explicit CharacterSearch(const QString &text);

    // The first match at or after `from`; -1 when there is none.
    qsizetype indexOf(const QString &needle, qsizetype from = 0) const;
    // The last match that ends at or before `end`; -1 when there is none.
    qsizetype lastIndexOf(const QString &needle, qsizetype end) const;

    bool isBoundary(qsizetype position) const;

private:
    const QString &m_text;
    // Empty when every position is a character boundary (the common case of plain text).
    QList<bool> m_boundaries;
};
