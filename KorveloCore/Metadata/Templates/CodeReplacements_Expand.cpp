/*
 * Replaces codes in a text in two passes: expandHot() fills the bracketed hot codes first, then
 * expand() looks up the delimited ones, so a hot code's value may itself hold delimited codes.
 * Both passes go from left to right, copy what lies between codes and leave a code they can't
 * resolve as typed. The hot pass works on copies of the tables that enabledTables() hands over in
 * order of precedence, while expand() asks lookup() for one code at a time.
 */
#include "KorveloCore/Metadata/Templates/CodeReplacements.h"

#include "KorveloCore/Support/CharacterSearch.h"
#include "KorveloCore/Support/UnicodeText.h"
#include "KorveloCore/Metadata/Templates/Variables.h"

#include <algorithm>

QString CodeReplacements::expand(const QString &text, const Variables::Context *context)
{
    const QList<FileEntry> entries = files();
    if (std::none_of(entries.cbegin(), entries.cend(), [](const FileEntry &entry) { return entry.enabled; }))
        return text;
    const QString hotExpanded = context ? expandHot(text, *context) : text;
    const QString delimiter = this->delimiter();
    if (!hotExpanded.contains(delimiter))
        return hotExpanded;

    const CharacterSearch search(hotExpanded);
    const QStringView source(hotExpanded);
    QString result;
    qsizetype position = 0;
    while (true) {
        const qsizetype open = search.indexOf(delimiter, position);
        if (open < 0) {
            result += source.sliced(position);
            break;
        }
        result += source.sliced(position, open - position);
        const qsizetype codeStart = open + delimiter.size();
        const qsizetype close = search.indexOf(delimiter, codeStart);
        if (close < 0) {
            result += source.sliced(open);
            break;
        }
        QString codeText = hotExpanded.mid(codeStart, close - codeStart);
        // Evaluated before the split at "#", so a variable's value may bring in the column as
        // well. The result serves the lookup alone: if that fails, the typed text stays, braces
        // and all.
        if (context && codeText.contains(QLatin1Char('{')))
            codeText = Variables::evaluate(codeText, *context);
        // The last "#" splits off the column: "a#b#2" asks for code "a#b" and column "2".
        const qsizetype hash = CharacterSearch(codeText).lastIndexOf(QStringLiteral("#"), codeText.size());
        const QString code = hash < 0 ? codeText : codeText.left(hash);
        const std::optional<QString> column = hash < 0 ? std::nullopt : std::optional(codeText.mid(hash + 1));
        // Two delimiters in a row hold no code; the first stays as text and the second may open
        // one, so "==h23=" gives "=" and the replacement of h23.
        const std::optional<QString> value = codeText.isEmpty() ? std::nullopt : lookup(code, column);
        if (value) {
            result += *value;
            position = close + delimiter.size();
        } else {
            // The closing delimiter of a code that isn't known may open the next one.
            result += delimiter;
            // In "a=b=h23=" with b unknown, the scan resumes at "b" and the second "=" opens h23.
            position = codeStart;
        }
    }
    return result;
}

QList<CodeReplacements::Table> CodeReplacements::enabledTables()
{
    // Has to come before the lock is taken below: reload() takes the same lock, which is not
    // re-entrant.
    reload(false);
    const QList<FileEntry> entries = files();
    QList<Table> tables;
    std::scoped_lock lock(m_lock);
    // Backwards, so a caller that stops at its first match gets the file lowest in the list. An
    // enabled file that has no table is skipped.
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        const auto table = m_tables.constFind(entry->path);
        if (entry->enabled && table != m_tables.constEnd())
            tables.append(*table);
    }
    return tables;
}

QString CodeReplacements::expandHot(const QString &text, const Variables::Context &context)
{
    if (!text.contains(QLatin1Char('[')))
        return text;
    const QList<Table> tables = enabledTables();
    // Also true of an empty list, so having no enabled table ends here too.
    if (std::all_of(tables.cbegin(), tables.cend(), [](const Table &table) { return table.hot.isEmpty(); }))
        return text;

    const CharacterSearch search(text);
    const QStringView source(text);
    QString result;
    qsizetype position = 0;
    while (true) {
        const qsizetype open = search.indexOf(QStringLiteral("["), position);
        if (open < 0) {
            result += source.sliced(position);
            break;
        }
        result += source.sliced(position, open - position);
        const qsizetype close = search.indexOf(QStringLiteral("]"), open + 1);
        if (close < 0) {
            result += source.sliced(open);
            break;
        }
        const QString name = text.mid(open + 1, close - open - 1);
        if (const std::optional<QString> value = hotValue(name, context, tables))
            result += *value;
        else
            result += source.sliced(open, close + 1 - open);
        // Unlike a delimiter, "]" can't open a code, so the scan goes on behind it even when the
        // name is unknown.
        position = close + 1;
    }
    return result;
}

std::optional<QString> CodeReplacements::hotValue(const QString &name, const Variables::Context &context,
                                                  const QList<Table> &tables)
{
    // Lower-cased and then made canonical, as the parser does with space and column names;
    // otherwise the lookups below would miss.
    const QString lower = UnicodeText::canonical(name.toLower());
    const qsizetype point = lower.indexOf(QLatin1Char('.'));
    const QString space = point < 0 ? QString() : lower.left(point);
    const QString field = point < 0 ? lower : lower.mid(point + 1);

    for (const Table &table : tables) {
        const auto hot = table.hot.constFind(space);
        if (hot == table.hot.constEnd() || !hot->names.contains(field))
            continue;
        // Names and replacements share their index: with the names "body" and "owner", "owner" is
        // at 1 and takes element 1 of the row, which is replacement 2.
        const qsizetype position = hot->names.indexOf(field);
        for (const QString &generator : hot->generators) {
            const QString code = UnicodeText::canonical(UnicodeText::trimSpaces(Variables::evaluate(generator, context)));
            if (code.isEmpty())
                continue;
            for (const Table &rowsTable : tables) {
                const auto row = rowsTable.rows.constFind(code);
                // The first row found settles the value: one too short for this column gives an
                // empty text, and neither later generators nor the default are tried.
                if (row != rowsTable.rows.constEnd())
                    return position < row->size() ? row->at(position) : QString();
            }
        }
        // A defined name is replaced even if only by nothing; returning none is kept for undefined
        // names, whose brackets then stay.
        return position < hot->defaults.size() ? fallback(hot->defaults.at(position), context) : QString();
    }
    return std::nullopt;
}

QString CodeReplacements::fallback(const QString &text, const Variables::Context &context)
{
    // Split before evaluation, so a "|" inside a variable's value divides nothing. An empty text
    // still yields one piece, which is then the last and is returned.
    const QStringList pieces = text.split(QLatin1Char('|'));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString expanded = Variables::evaluate(pieces[i], context);
        if (!UnicodeText::trimSpaces(expanded).isEmpty() || i == pieces.size() - 1)
            return expanded;
    }
    return QString();
}
