/*
 * Turns what a person typed, or items read from a packet, into the clean text and items that the
 * writer stores. A Value remembers which of the two it holds, and that decides whether commas and
 * semicolons separate items. Trimming comes in two strengths: split() leaves line breaks on its
 * pieces, while tidy() strips all outer whitespace except a caption's leading line breaks.
 */
#include "KorveloCore/Metadata/IPTC.h"

namespace IPTC {

namespace {

const QString captionId = QStringLiteral("Description/Caption");

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// Blanks, tabs and the other space separators, but no line breaks.
bool isBlank(QChar c)
{
    // Line and paragraph separators have Unicode categories of their own, so no character is both
    // a blank and a line break.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin).toString();
}

// A caption may open with empty lines, never with blanks: the leading whitespace keeps
// only its line breaks, in their order.
QString tidyCaption(const QString &value)
{
    // Trailing whitespace goes first, which also bounds the leading scan: "\n  \n Text " becomes
    // "\n\nText".
    qsizetype end = value.size();
    while (end > 0 && value.at(end - 1).isSpace())
        --end;
    QString tidied;
    qsizetype position = 0;
    for (; position < end && value.at(position).isSpace(); ++position) {
        if (isLineBreak(value.at(position)))
            tidied.append(value.at(position));
    }
    tidied.append(QStringView(value).sliced(position, end - position));
    return tidied;
}

} // namespace

Value Value::fromItems(const QStringList &items)
{
    return Value(items, false);
}

QString Value::text() const
{
    // A typed value has exactly one part, put there by the public constructor, so first() is valid
    // even for empty text.
    return m_typed ? m_parts.first() : m_parts.join(QStringLiteral(", "));
}

QStringList Value::items() const
{
    if (m_typed)
        return split(m_parts.first());
    QStringList items;
    for (const QString &item : m_parts) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            items.append(trimmed);
    }
    return items;
}

Changes typed(const QMap<QString, std::optional<QString>> &texts)
{
    Changes changes;
    for (auto text = texts.cbegin(); text != texts.cend(); ++text)
        changes.insert(text.key(), text.value() ? std::optional(Value(*text.value())) : std::nullopt);
    return changes;
}

QStringList split(const QString &text)
{
    QStringList pieces;
    qsizetype start = 0;
    // Runs one step past the last character so that the final piece is handled like the others:
    // "a, b;;c" gives a, b and c.
    for (qsizetype position = 0; position <= text.size(); ++position) {
        const bool atEnd = position == text.size();
        if (!atEnd && text.at(position) != QLatin1Char(',') && text.at(position) != QLatin1Char(';'))
            continue;
        const QString trimmed = trimBlanks(QStringView(text).sliced(start, position - start));
        if (!trimmed.isEmpty())
            pieces.append(trimmed);
        start = position + 1;
    }
    return pieces;
}

QString tidy(const QString &value, const QString &fieldId)
{
    const QString trimmed = value.trimmed();
    if (fieldId != captionId || trimmed.isEmpty())
        return trimmed;
    return tidyCaption(value);
}

} // namespace IPTC
