/*
 * Lower-cases, trims, compares and cuts text, keeping no state between calls. Lower-casing tests
 * for pure ASCII first and shifts capitals in place, leaving other text to Qt. Prefix matching and
 * cutting by byte count go by whole grapheme clusters, so neither ends inside a character.
 */
#include "KorveloCore/Support/UnicodeText.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace UnicodeText {

QList<qsizetype> characterEnds(const QString &text)
{
    QList<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The finder starts at 0 and returns -1 past the end, so 0 is never listed, the last entry is
    // the text's length, and an empty text gives an empty list.
    while (finder.toNextBoundary() > 0)
        ends.append(finder.position());
    return ends;
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

namespace {

bool isCapital(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

void lowerCapitals(QChar *begin, QChar *end)
{
    for (QChar *c = begin; c != end; ++c) {
        if (isCapital(*c))
            *c = QChar(c->unicode() + ('a' - 'A'));
    }
}

} // namespace

QString toLower(const QString &text)
{
    if (!isAscii(text))
        return text.toLower();
    // The search comes before the copy, as writing through `lowered` makes it detach from `text`.
    const qsizetype first = std::find_if(text.begin(), text.end(), isCapital) - text.begin();
    if (first == text.size())
        return text;
    QString lowered = text;
    lowerCapitals(lowered.begin() + first, lowered.end());
    return lowered;
}

void appendLower(QString &into, const QString &text)
{
    if (!isAscii(text)) {
        into.append(text.toLower());
        return;
    }
    const qsizetype start = into.size();
    into.append(text);
    lowerCapitals(into.begin() + start, into.end());
}

// The Unicode category takes in the no-break space (U+00A0), which trimBlanks leaves in place.
bool isSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpace(text.at(begin)))
        ++begin;
    while (end > begin && isSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString trimBlanks(const QString &text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QStringList trimmedLines(QString text)
{
    text.remove(u'\r');
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        line = trimSpaces(line);
    return lines;
}

// Compares cluster by cluster, because equivalent characters can differ in length. The prefix "é"
// typed as one unit matches a text starting with "e" and U+0301, and the result is 2, a position
// in `text` and not in `prefix`. A bare "e" doesn't match that text.
std::optional<qsizetype> prefixEnd(const QString &text, const QString &prefix)
{
    if (prefix.isEmpty())
        return 0;
    const QList<qsizetype> textEnds = characterEnds(text);
    const QList<qsizetype> prefixEnds = characterEnds(prefix);
    // Also keeps textEnds[i] in range in the loop below.
    if (textEnds.size() < prefixEnds.size())
        return std::nullopt;
    qsizetype textStart = 0;
    qsizetype prefixStart = 0;
    for (qsizetype i = 0; i < prefixEnds.size(); ++i) {
        const QString one = text.mid(textStart, textEnds[i] - textStart);
        const QString other = prefix.mid(prefixStart, prefixEnds[i] - prefixStart);
        if (!same(one, other))
            return std::nullopt;
        textStart = textEnds[i];
        prefixStart = prefixEnds[i];
    }
    return textStart;
}

bool same(const QString &a, const QString &b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

QString canonical(const QString &text)
{
    for (const QChar c : text) {
        // ASCII text is already in composed form, so it is returned without normalizing.
        if (c.unicode() >= 0x80)
            return text.normalized(QString::NormalizationForm_C);
    }
    return text;
}

// Adds up the UTF-8 size of each cluster and stops at the first that doesn't fit. "aé" (composed)
// cut to 2 bytes gives "a", since 1 + 2 is over; a first character that is too large gives an
// empty text.
QString truncatedUtf8(const QString &text, qsizetype bytes)
{
    if (text.toUtf8().size() <= bytes)
        return text;
    qsizetype kept = 0;
    qsizetype used = 0;
    for (const qsizetype end : characterEnds(text)) {
        used += QStringView(text).mid(kept, end - kept).toUtf8().size();
        if (used > bytes)
            break;
        kept = end;
    }
    return text.left(kept);
}

} // namespace UnicodeText
