/*
 * Replaces codes written between two delimiters with their looked-up values in one pass from left
 * to right. Searches run over the original text, so delimiters inside an inserted value aren't
 * expanded.
 */
#include "KorveloCore/CodeReplacements.h"

#include "KorveloCore/CharacterSearch.h"

#include <algorithm>

QString CodeReplacements::expand(const QString &text)
{
    const QList<FileEntry> entries = files();
    if (std::none_of(entries.cbegin(), entries.cend(), [](const FileEntry &entry) { return entry.enabled; }))
        return text;
    const QString delimiter = this->delimiter();
    if (!text.contains(delimiter))
        return text;

    const CharacterSearch search(text);
    QString result;
    qsizetype position = 0;
    while (true) {
        const qsizetype open = search.indexOf(delimiter, position);
        if (open < 0) {
            result += QStringView(text).sliced(position);
            break;
        }
        result += QStringView(text).sliced(position, open - position);
        const qsizetype codeStart = open + delimiter.size();
        const qsizetype close = search.indexOf(delimiter, codeStart);
        if (close < 0) {
            result += QStringView(text).sliced(open);
            break;
        }
        const QString codeText = text.mid(codeStart, close - codeStart);
        // The last "#" parts code from column: "a#b#2" is code "a#b", column "2". Without one no
        // column is passed.
        const qsizetype hash = CharacterSearch(codeText).lastIndexOf(QStringLiteral("#"), codeText.size());
        const QString code = hash < 0 ? codeText : codeText.left(hash);
        const std::optional<QString> column = hash < 0 ? std::nullopt : std::optional(codeText.mid(hash + 1));
        // Two delimiters in a row hold no code, and are treated like an unknown one.
        const std::optional<QString> value = codeText.isEmpty() ? std::nullopt : lookup(code, column);
        if (value) {
            result += *value;
            position = close + delimiter.size();
        } else {
            // The closing delimiter of a code that isn't known may open the next one.
            result += delimiter;
            // With "/" as delimiter and only "b" known, "/a/b/" first yields "/", then "a", and
            // then the slash after it opens "b".
            position = codeStart;
        }
    }
    return result;
}
