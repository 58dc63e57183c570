#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Text rules that folder and file naming share. "Characters" are what a reader sees as
// one character (grapheme clusters), and texts match under Unicode canonical
// equivalence, so a name typed with a precomposed accent matches one that a file system
// handed back decomposed.
namespace UnicodeText {

// The ends of the characters of `text`, in order.
QList<qsizetype> characterEnds(const QString &text);

bool isAscii(QStringView text);
// The same as QString::toLower(), at a fraction of its cost for ASCII text (what cameras
// and most programs name their files in); an ASCII text without capitals is shared, not copied.
QString toLower(const QString &text);
// Appends toLower(text) to `into` without a text of its own in between: many names
// lower-cased into one text cost one allocation, not one each.
void appendLower(QString &into, const QString &text);

// White space for trimming names: the space separators and the tab, not line breaks.
bool isSpace(QChar c);
QString trimSpaces(const QString &text);
// Plain spaces and tabs only: a name or word of other white space still shows as something.
QString trimBlanks(const QString &text);
// The lines of a text pasted from anywhere: carriage returns dropped, cut at line feeds
// (empty lines kept), each trimmed as trimSpaces does.
QStringList trimmedLines(QString text);

// Where `prefix` ends inside `text` when `text` begins with it character for character;
// absent otherwise.
std::optional<qsizetype> prefixEnd(const QString &text, const QString &prefix);
bool same(const QString &a, const QString &b);
// One spelling for texts that are the same under canonical equivalence (composed form):
// what keys a table whose look-ups should not depend on how the accents were typed.
QString canonical(const QString &text);

// The longest start of `text` whose UTF-8 form has at most `bytes` bytes, cut between
// characters.
QString truncatedUtf8(const QString &text, qsizetype bytes);

} // namespace UnicodeText
