/*
 * Expands a line template against the variables of each item and joins the results into one
 * string, and makes strings fit to stand inside markup. The two jobs are separate: list output
 * protects its values by quoting, while the markup writers of this namespace rely on the escaping.
 * Both build new strings and keep no state.
 */
#include "KorveloCore/Export/Exporters.h"

namespace {

// Characters XML 1.0 allows: tab, line feed, carriage return, U+0020 to U+D7FF, U+E000 to
// U+FFFD and the planes above (as surrogate pairs here).
bool isAllowed(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// A comma-separated value quoted when it holds a comma, a double quote or a line feed.
QString quoted(const QString &value)
{
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n')))
        return value;
    QString inner = value;
    // Doubling comes before the outer quotes are added, so those stay single: say "hi" becomes
    // "say ""hi""".
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

} // namespace

namespace Exporters {

QString escaped(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        // A valid pair is copied whole and the index steps over its second half; tested one by
        // one, both halves would be dropped below as surrogates.
        if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            result.append(c).append(text[++at]);
            continue;
        }
        if (c.isSurrogate() || !isAllowed(c.unicode()))
            continue;
        switch (c.unicode()) {
        case '&': result.append(QStringLiteral("&amp;")); break;
        case '<': result.append(QStringLiteral("&lt;")); break;
        case '>': result.append(QStringLiteral("&gt;")); break;
        case '"': result.append(QStringLiteral("&quot;")); break;
        default: result.append(c);
        }
    }
    return result;
}

QString text(const QList<Item> &items, const QString &header, const QString &line)
{
    // The template is split before expansion, so a comma inside a value can't add a column: values
    // Smith, J and 5 give "Smith, J",5.
    const bool commaMode = line.contains(QLatin1Char(',')) && !line.contains(QLatin1Char('\t'));
    const QStringList pieces = line.split(QLatin1Char(','));
    QString result = header.isEmpty() ? QString() : header + QLatin1Char('\n');
    for (const Item &item : items) {
        if (commaMode) {
            QStringList values;
            for (const QString &piece : pieces)
                values.append(quoted(Variables::evaluate(piece, item.context)));
            result += values.join(QLatin1Char(',')) + QLatin1Char('\n');
        } else {
            result += Variables::evaluate(line, item.context).replace(QLatin1Char('\n'), QLatin1Char(' '))
                + QLatin1Char('\n');
        }
    }
    return result;
}

} // namespace Exporters
