/*
 * Decides whether one photo matches a find request and works out its field values after a
 * replacement. The typed text is cut into search terms, each term is compiled to a regular
 * expression, and matching runs these over the chosen texts and joins the results by the `words`
 * mode. Replacing takes the compiled patterns for a regular expression; for plain text it builds
 * one literal pattern of its own. Nothing is cached, so patterns are compiled anew on each call.
 */
#include "KorveloCore/Metadata/EditingAids/FindQuery.h"

#include "KorveloCore/Support/RegexTemplate.h"

#include <algorithm>
#include <utility>

const QString FindQuery::filename = QStringLiteral("Filename");
const QString FindQuery::wordsInPhotos = QStringLiteral("Words in Photos");

namespace {

struct WordsName
{
    FindQuery::Words words;
    QLatin1String text;
};

// Read in both directions, by toString and wordsFromString, so the two agree on each name. A new
// case of Words needs a row here, or toString gives an empty string for it.
constexpr WordsName wordsNames[] = {
    {FindQuery::Words::Phrase, QLatin1String("Exact phrase")},
    {FindQuery::Words::Any, QLatin1String("Any of the words")},
    {FindQuery::Words::All, QLatin1String("All of the words")},
};

// Runs of spaces give no empty pieces: "red  car " yields "red" and "car". An empty piece would
// become an empty pattern, which is found in any text.
QStringList splitAtSpaces(const QString &text)
{
    QStringList pieces;
    QString piece;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!piece.isEmpty())
                pieces.append(std::exchange(piece, QString()));
        } else {
            piece += c;
        }
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces;
}

bool isNumber(char32_t codePoint)
{
    return QChar::isNumber(codePoint);
}

// Works on whole code points, because a digit outside the basic plane takes two QChars and neither
// half counts as a number.
bool beginsWithNumber(const QString &term)
{
    return !term.isEmpty() && isNumber(QStringView(term).toUcs4().front());
}

bool endsWithNumber(const QString &term)
{
    return !term.isEmpty() && isNumber(QStringView(term).toUcs4().back());
}

QRegularExpression::PatternOptions options(bool caseSensitive)
{
    // Unicode properties make \b and \w see letters beyond ASCII, as users of accented
    // languages expect of "whole words".
    QRegularExpression::PatternOptions result = QRegularExpression::UseUnicodePropertiesOption;
    if (!caseSensitive)
        result |= QRegularExpression::CaseInsensitiveOption;
    return result;
}

QString wordBounded(const QString &pattern, bool wholeWords)
{
    return wholeWords ? QStringLiteral("\\b") + pattern + QStringLiteral("\\b") : pattern;
}

bool anyMatch(const QRegularExpression &pattern, const QStringList &texts)
{
    return std::any_of(texts.cbegin(), texts.cend(),
                       [&](const QString &text) { return pattern.match(text).hasMatch(); });
}

} // namespace

const QList<FindQuery::Words> &FindQuery::allWords()
{
    static const QList<Words> all = {Words::Phrase, Words::Any, Words::All};
    return all;
}

QString FindQuery::toString(Words words)
{
    for (const WordsName &entry : wordsNames) {
        if (entry.words == words)
            return entry.text;
    }
    return {};
}

std::optional<FindQuery::Words> FindQuery::wordsFromString(const QString &text)
{
    for (const WordsName &entry : wordsNames) {
        if (entry.text == text)
            return entry.words;
    }
    return std::nullopt;
}

QStringList FindQuery::terms() const
{
    const QString trimmed = text.trimmed();
    if (regex || words == Words::Phrase)
        return {trimmed};
    return splitAtSpaces(trimmed);
}

QList<QRegularExpression> FindQuery::patterns(bool numbers) const
{
    QList<QRegularExpression> compiled;
    for (const QString &term : terms()) {
        QString pattern = term;
        if (!regex) {
            pattern = QRegularExpression::escape(term);
            // The guards check the neighbouring character without consuming it: 12 becomes
            // (?<![0-9])12(?![0-9]), which skips "2012" and "123" but finds "No12". They go on
            // after escaping, which would turn them into literal text.
            if (numbers && beginsWithNumber(term))
                pattern.prepend(QStringLiteral("(?<![0-9])"));
            if (numbers && endsWithNumber(term))
                pattern.append(QStringLiteral("(?![0-9])"));
        }
        QRegularExpression expression(wordBounded(pattern, wholeWords), options(caseSensitive));
        if (expression.isValid())
            compiled.append(expression);
    }
    return compiled;
}

bool FindQuery::matches(const QString &filename, const QMap<QString, QString> &values, const QStringList &photoWords) const
{
    const QList<QRegularExpression> plain = patterns(false);
    // An empty pattern is found in any text, and with Words::All an empty list would fall through
    // the loop below to true, so blank text is settled here. A regular expression that does not
    // compile ends here too, as no match.
    if (text.trimmed().isEmpty() || plain.isEmpty())
        return false;

    QStringList texts;
    if (fields.isEmpty() || fields.contains(FindQuery::filename))
        texts.append(filename);
    for (auto value = values.cbegin(); value != values.cend(); ++value) {
        if (fields.isEmpty() || fields.contains(value.key()))
            texts.append(value.value());
    }
    const QStringList found =
        fields.isEmpty() || fields.contains(wordsInPhotos) ? photoWords : QStringList();

    const QList<QRegularExpression> guarded = patterns(true);
    // The near match folds case and accepts a run inside a longer word, which would undo
    // `caseSensitive` and `wholeWords`.
    const bool near = !regex && !caseSensitive && !wholeWords && !found.isEmpty();
    // Escaped terms compile, so none is left out and index j means the same term in `plain`,
    // `guarded` and this list.
    const QStringList nearTerms = near ? terms() : QStringList();

    auto hit = [&](qsizetype j) {
        if (anyMatch(plain.at(j), texts))
            return true;
        if (j < guarded.size() && anyMatch(guarded.at(j), found))
            return true;
        if (j >= nearTerms.size())
            return false;
        const QString &term = nearTerms.at(j);
        // A number one digit off is a different number: a near match would let 2013 stand for
        // 2012.
        if (beginsWithNumber(term) || endsWithNumber(term))
            return false;
        return std::any_of(found.cbegin(), found.cend(),
                           [&](const QString &word) { return nearlyContains(word, term); });
    };

    const bool needsEvery = !regex && words == Words::All;
    // Any stops at the first term found, All at the first one missing. Terms are looked up
    // separately, so with All "red car" matches a photo with "red" in its file name and "car" in a
    // caption.
    for (qsizetype j = 0; j < plain.size(); ++j) {
        const bool found = hit(j);
        if (found && !needsEvery)
            return true;
        if (!found && needsEvery)
            return false;
    }
    return needsEvery;
}

// `words` plays no part here: plain text "red car" is replaced where the two words stand together,
// even in the Any mode.
QMap<QString, std::optional<QString>> FindQuery::replacing(const QMap<QString, QString> &values, const QString &replacement) const
{
    if (text.isEmpty())
        return {};
    QRegularExpression expression;
    QString replacementTemplate;
    if (regex) {
        const QList<QRegularExpression> compiled = patterns(false);
        if (compiled.isEmpty())
            return {};
        expression = compiled.front();
        replacementTemplate = replacement;
    } else {
        // The whole text as typed, blanks included, as one phrase.
        expression = QRegularExpression(wordBounded(QRegularExpression::escape(text), wholeWords), options(caseSensitive));
        if (!expression.isValid())
            return {};
        replacementTemplate = RegexTemplate::escaped(replacement);
    }

    QMap<QString, std::optional<QString>> changed;
    for (auto value = values.cbegin(); value != values.cend(); ++value) {
        if (value.key() == FindQuery::filename || (!fields.isEmpty() && !fields.contains(value.key())))
            continue;
        const QString replaced = RegexTemplate::replaceAll(value.value(), expression, replacementTemplate);
        if (replaced == value.value())
            continue;
        // Replacing "draft" with nothing gives none for the value "draft", but " 2" for "draft 2".
        changed.insert(value.key(), replaced.isEmpty() ? std::nullopt : std::optional<QString>(replaced));
    }
    return changed;
}
