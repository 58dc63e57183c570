/*
 * Fills the tokens of a text from left to right. evaluate() cuts out each token, expand() splits
 * it into name, modifiers and fallback, and value() resolves the alias and asks for the photo's
 * fact. None means an unknown name and the empty text a missing fact; expand() and evaluate()
 * treat the two differently, so they must stay apart.
 */
#include "KorveloCore/Metadata/Templates/Variables.h"

#include "KorveloCore/Support/CharacterSearch.h"

namespace Variables {

Context::Context(QString url, PhotoInfo info, qint64 rating, qint64 colorClass, bool tagged)
    : url(std::move(url))
    , info(std::move(info))
    , rating(rating)
    , colorClass(colorClass)
    , tagged(tagged)
    , colorClasses(ColorClasses::current())
{
}

QString evaluate(const QString &text, const Context &context, const std::optional<QString> &missing)
{
    const QString open = QStringLiteral("{");
    const QString close = QStringLiteral("}");
    if (!text.contains(open))
        return text;
    const CharacterSearch search(text);
    QString result;
    result.reserve(text.size());
    qsizetype position = 0;
    while (true) {
        const qsizetype start = search.indexOf(open, position);
        if (start < 0) {
            result += QStringView(text).sliced(position);
            break;
        }
        // The first "}" closes the token, whatever lies between: in "{one {model}" the token is
        // "one {model".
        const qsizetype end = search.indexOf(close, start + 1);
        if (end < 0) {
            result += QStringView(text).sliced(position);
            break;
        }
        result += QStringView(text).sliced(position, start - position);
        const QString token = text.mid(start + 1, end - start - 1);
        if (const std::optional<QString> expanded = expand(token, context, missing))
            result += *expanded;
        else
            result += open + token + close;
        // Moves on in the source text, not in the result, so braces inside a filled-in value are
        // not expanded again.
        position = end + 1;
    }
    return result;
}

std::optional<QString> expand(const QString &token, const Context &context, const std::optional<QString> &missing)
{
    // The bar is cut off before the colon is sought, so a colon in the fallback does not start
    // modifiers. Later bars belong to the fallback.
    const qsizetype bar = token.indexOf(QLatin1Char('|'));
    const QString variable = bar < 0 ? token : token.left(bar);
    const std::optional<QString> fallback = bar < 0 ? std::nullopt : std::optional(token.mid(bar + 1));
    const qsizetype colon = variable.indexOf(QLatin1Char(':'));
    const QString name = (colon < 0 ? variable : variable.left(colon)).toLower();

    const std::optional<QString> found = value(name, context);
    if (!found)
        return fallback;
    const QString result = colon < 0 ? *found : modify(*found, variable.mid(colon + 1));
    // Tested after the modifiers, so a range that leaves nothing also leads to the fallback.
    if (!result.isEmpty())
        return result;
    if (fallback)
        return fallback;
    return missing.value_or(QString());
}

std::optional<QString> value(const QString &name, const Context &context)
{
    const QString known = aliases().value(name, name);
    if (std::optional<QString> result = knownValue(known, context))
        return result;
    if (exifOnly().contains(known))
        return QString();
    return std::nullopt;
}

} // namespace Variables
