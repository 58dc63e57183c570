#include "KorveloCore/Metadata/Templates/Variables.h"

#include "KorveloCore/Support/UnicodeText.h"
#include "Platform/Text/NumberText.h"


#include <algorithm>

// Token modifiers: a character range, then case pieces and a replace instruction. Ranges
// and escapes count characters as a reader sees them (grapheme clusters), so a range never
// cuts an accent off its letter or an emoji in half.

namespace Variables {

namespace {

// The characters of `text`, each as its own string.
QStringList characters(const QString &text)
{
    QStringList result;
    qsizetype start = 0;
    for (const qsizetype end : UnicodeText::characterEnds(text)) {
        result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

// The characters from `start` (negative counts from the end) up to `count` of them
// (negative stops that many before the end), clamped to the value.
QString range(const QString &value, qint64 start, std::optional<qint64> count)
{
    const QList<qsizetype> ends = UnicodeText::characterEnds(value);
    const qint64 length = ends.size();
    const qint64 first = start >= 0 ? std::min(start, length) : std::max(length + start, qint64(0));
    qint64 last = length;
    if (count && *count >= 0)
        last = first + std::min(*count, length - first);
    else if (count)
        last = std::max(length + *count, first);
    const qsizetype from = first == 0 ? 0 : ends[first - 1];
    const qsizetype to = last == 0 ? 0 : ends[last - 1];
    return value.mid(from, to - from);
}

// Applies the range at the start of `modifiers` when there is one; gives what follows it.
QString applyRange(QString &value, const QString &modifiers)
{
    if (modifiers.isEmpty() || !(modifiers.front().isDigit() || modifiers.front() == QLatin1Char('-')))
        return modifiers;
    const qsizetype colon = modifiers.indexOf(QLatin1Char(':'));
    const QString part = colon < 0 ? modifiers : modifiers.left(colon);
    QList<qint64> numbers;
    for (const QString &piece : part.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (const std::optional<qint64> number = NumberText::toInteger(piece))
            numbers.append(*number);
    }
    if (!numbers.isEmpty())
        value = range(value, numbers[0], numbers.size() > 1 ? std::optional(numbers[1]) : std::nullopt);
    return colon < 0 ? QString() : modifiers.mid(colon + 1);
}

QString capitalised(const QString &value)
{
    QString result;
    bool wordStart = true;
    for (const QString &character : characters(value)) {
        const bool space = character.front().isSpace();
        result += space ? character : wordStart ? character.toUpper() : character.toLower();
        wordStart = space;
    }
    return result;
}

// "search/replacement": a backslash makes the next character literal, the first
// unescaped "/" separates, later ones belong to the replacement.
QString replaced(const QString &value, const QString &instruction)
{
    QString search;
    QString replacement;
    bool separated = false;
    bool escaped = false;
    for (const QString &character : characters(instruction)) {
        if (!escaped && character == QLatin1String("\\")) {
            escaped = true;
            continue;
        }
        if (!escaped && !separated && character == QLatin1String("/"))
            separated = true;
        else
            (separated ? replacement : search) += character;
        escaped = false;
    }
    if (!separated || search.isEmpty())
        return value;
    return QString(value).replace(search, replacement);
}

} // namespace

QString modify(const QString &value, const QString &modifiers)
{
    QString result = value;
    QString rest = applyRange(result, modifiers);
    while (!rest.isEmpty()) {
        if (rest.startsWith(QLatin1String("tr:")))
            return replaced(result, rest.mid(3));
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        const QString piece = colon < 0 ? rest : rest.left(colon);
        rest = colon < 0 ? QString() : rest.mid(colon + 1);
        if (piece == QLatin1String("lc"))
            result = result.toLower();
        else if (piece == QLatin1String("UC"))
            result = result.toUpper();
        else if (piece == QLatin1String("PC"))
            result = capitalised(result);
    }
    return result;
}

} // namespace Variables
