/*
 * Cuts imported text into keywords and edits, merges and filters keyword lists. The functions
 * share no state: each takes a list or text and returns a new list, leaving its arguments as they
 * were. Those that add keywords sort as their last step, while removing and filtering keep the
 * order they are given.
 */
#include "KorveloCore/Metadata/EditingAids/KeywordList.h"

#include "KorveloCore/Support/UnicodeText.h"
#include "Platform/Text/TextOrder.h"

#include <QRegularExpression>
#include <QSet>

namespace KeywordList {

QStringList pieces(const QString &text)
{
    // Every line end an editor may leave (LF, CR, CR LF, VT, FF, NEL, LS, PS), commas and
    // semicolons.
    static const QRegularExpression separator(QStringLiteral("\r\n|[,;\n\r\v\f\\x{0085}\\x{2028}\\x{2029}]"));
    QStringList result;
    for (const QString &piece : text.split(separator, Qt::SkipEmptyParts)) {
        // A piece of blanks passes SkipEmptyParts, so emptiness is tested again after trimming:
        // "red; ,blue" gives "red" and "blue". Duplicates stay in the result.
        const QString keyword = UnicodeText::trimSpaces(piece);
        if (!keyword.isEmpty())
            result.append(keyword);
    }
    return result;
}

QStringList merged(const QStringList &keywords, const QStringList &added)
{
    QSet<QString> seen;
    seen.reserve(keywords.size() + added.size());
    QStringList result;
    result.reserve(keywords.size() + added.size());
    for (const QStringList *list : {&keywords, &added}) {
        for (const QString &keyword : *list) {
            // The set holds canonical forms while the result gets the keyword as spelled, so the
            // first spelling wins. Duplicates within `keywords` itself are dropped as well.
            if (!seen.contains(UnicodeText::canonical(keyword))) {
                seen.insert(UnicodeText::canonical(keyword));
                result.append(keyword);
            }
        }
    }
    TextOrder::stableSort(result);
    return result;
}

std::optional<QStringList> adding(const QStringList &keywords, const QString &text)
{
    const QString keyword = UnicodeText::trimSpaces(text);
    if (keyword.isEmpty())
        return std::nullopt;
    for (const QString &held : keywords) {
        if (UnicodeText::same(held, keyword))
            return std::nullopt;
    }
    QStringList result = keywords;
    result.append(keyword);
    // Appending before a stable sort puts the new keyword after those that differ from it only in
    // case: "wedding" added to a list with "Wedding" comes second.
    TextOrder::stableSort(result);
    return result;
}

QStringList removing(const QStringList &keywords, const QString &keyword)
{
    QStringList result;
    for (const QString &held : keywords) {
        if (!UnicodeText::same(held, keyword))
            result.append(held);
    }
    return result;
}

QStringList matching(const QStringList &keywords, const QString &filter)
{
    if (filter.isEmpty())
        return keywords;
    QStringList result;
    for (const QString &keyword : keywords) {
        if (keyword.contains(filter, Qt::CaseInsensitive))
            result.append(keyword);
    }
    return result;
}

} // namespace KeywordList
