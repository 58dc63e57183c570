// Completion of what the user types in a metadata field.
#include "KorveloCore/Metadata/EditingAids/FieldMemory.h"

#include "Platform/Text/Graphemes.h"

#include <QSet>
#include <QTextBoundaryFinder>

namespace FieldMemory {

namespace {

constexpr int furtherFragments = 6;

bool isLineBreak(char32_t codePoint)
{
    return (codePoint >= 0x0A && codePoint <= 0x0D) || codePoint == 0x85 || codePoint == 0x2028 || codePoint == 0x2029;
}

char32_t firstCodePoint(QStringView character)
{
    // A grapheme can hold several code points, as CR LF does, and is judged by its first. Empty
    // input gives 0, since front() needs an element.
    return character.isEmpty() ? 0 : character.toUcs4().front();
}

bool isSeparator(QStringView character)
{
    // These three match only when they stand alone: a comma with a combining mark on it is no
    // separator, while white space is judged by its first code point.
    if (character == u"," || character == u"(" || character == u"-")
        return true;
    const char32_t first = firstCodePoint(character);
    return QChar::isSpace(first) || isLineBreak(first);
}

bool endsInLineBreak(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    const qsizetype start = finder.toPreviousBoundary();
    // The finder returns -1 for an empty text, which therefore doesn't end in a line break.
    return start >= 0 && isLineBreak(firstCodePoint(QStringView(text).mid(start)));
}

// Lower case in composed form, so a prefix typed with a precomposed accent matches a
// candidate stored decomposed.
QString folded(const QString &text)
{
    return text.toLower().normalized(QString::NormalizationForm_C);
}

// Whether `candidate` begins with `fragment` character for character (both folded).
bool beginsWith(const QString &candidate, const QString &fragment)
{
    if (!candidate.startsWith(fragment))
        return false;
    // A prefix may end inside a grapheme. "x" begins an x followed by a combining accent, but
    // position 1 lies within that character, so the candidate is refused.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, candidate);
    finder.setPosition(fragment.size());
    return finder.isAtBoundary();
}

// The folded form serves comparison alone; what is offered to the user is cut from text.
struct Candidate
{
    QString text;
    QString folded;
    qsizetype characters;
};

QList<Candidate> prepared(const QStringList &candidates)
{
    QList<Candidate> result;
    result.reserve(candidates.size());
    for (const QString &candidate : candidates)
        result.append({candidate, folded(candidate), Graphemes::count(candidate)});
    return result;
}

using Pool = QList<Candidate>;

// Folding every candidate of a long word list at each keystroke would take longer than a
// keystroke may. The lists that stay the same between keystrokes (the word list, the code
// texts) come back sharing their storage, so the folded forms of the last few are kept,
// each with a copy of its list that keeps the storage, and so the key, from being reused.
Pool preparedOnce(const QStringList &candidates)
{
    struct Entry
    {
        QStringList candidates;
        Pool pool;
    };
    // Four is what one suggestion uses: saved, recent, extra and word list. Saved and recent are
    // decoded anew each time, so when not empty they miss and push out their own old entries,
    // while the other two are still there to be found. With three, the new saved and recent lists
    // would drive those out before their turn.
    constexpr qsizetype kept = 4;
    static QList<Entry> cache; // newest first; main thread only, as every caller
    for (qsizetype at = 0; at < cache.size(); ++at) {
        const Entry &entry = cache[at];
        // Compares storage, not contents, so a hit costs the same for any length. A caller that
        // edits a list sharing this storage gets storage of its own, because the cached copy holds
        // on to the old one, and so misses.
        if (entry.candidates.constData() == candidates.constData() && entry.candidates.size() == candidates.size()) {
            cache.move(at, 0);
            // The move may put another element where entry refers, so the pool is taken from the
            // front.
            return cache.front().pool;
        }
    }
    cache.prepend({candidates, prepared(candidates)});
    if (cache.size() > kept)
        cache.removeLast();
    return cache.front().pool;
}

QList<Pool> poolsOf(const QList<QStringList> &lists)
{
    QList<Pool> pools;
    // Each pool is a copy sharing its storage with the cache, so it outlives its entry if a later
    // list pushes that out.
    for (const QStringList &list : lists)
        pools.append(preparedOnce(list));
    return pools;
}

struct Fragment
{
    QString folded;
    qsizetype characters;
};

// The fragments worth completing, in order of preference.
QList<Fragment> usableFragments(const QString &text, int minLetters)
{
    QList<Fragment> fragments;
    // After a line break nothing has been typed on the new line yet, but typedStarts would still
    // offer the whole text, so such a text is stopped here.
    if (text.isEmpty() || endsInLineBreak(text))
        return fragments;
    for (const QString &fragment : typedStarts(text)) {
        const qsizetype characters = Graphemes::count(fragment);
        // For "Paris, Be" and a minimum of 2, the fragments are "Paris, Be", "Be" and " Be"; the
        // last is skipped for its leading space.
        if (characters >= minLetters && !fragment.startsWith(QLatin1Char(' ')))
            fragments.append({folded(fragment), characters});
    }
    return fragments;
}

bool completes(const Candidate &candidate, const Fragment &fragment)
{
    // Strictly longer, so a value typed in full isn't offered again with nothing to add.
    return candidate.characters > fragment.characters && beginsWith(candidate.folded, fragment.folded);
}

QString rest(const Candidate &candidate, const Fragment &fragment)
{
    // Cut by characters, not by the length of the folded fragment: a typed precomposed é is one
    // UTF-16 unit, but takes up two in a candidate stored decomposed.
    return candidate.text.mid(Graphemes::left(candidate.text, fragment.characters).size());
}

// In candidate order, kept apart so the lists that don't change are folded once.
QList<QStringList> candidatesFor(const QString &field, const QStringList &extra, const Defaults &settings)
{
    // Loaded once for both lists; saved() and recent() would each decode the whole memory. The
    // order returned below decides which match wins.
    const QMap<QString, Lists> memory = load(settings);
    const Lists lists = memory.value(field);
    return {lists.saved, lists.recent, extra, fileLines(settings)};
}

std::optional<QString> completeFrom(const QString &text, const QList<QStringList> &candidates, int minLetters)
{
    const QList<Fragment> fragments = usableFragments(text, minLetters);
    if (fragments.isEmpty())
        return std::nullopt;
    const QList<Pool> pools = poolsOf(candidates);
    // Fragments form the outer loop, so a word list entry that continues the whole text beats a
    // saved value that continues only its last word.
    for (const Fragment &fragment : fragments)
        for (const Pool &pool : pools)
            for (const Candidate &candidate : pool)
                if (completes(candidate, fragment))
                    return rest(candidate, fragment);
    return std::nullopt;
}

QList<Completion> completionsFrom(const QString &text, const QList<QStringList> &candidates, int minLetters, int limit)
{
    const QList<Fragment> fragments = usableFragments(text, minLetters);
    if (fragments.isEmpty() || limit <= 0)
        return {};
    const QList<Pool> pools = poolsOf(candidates);
    for (const Fragment &fragment : fragments) {
        QList<Completion> found;
        QSet<QString> seen;
        for (const Pool &pool : pools)
            for (const Candidate &candidate : pool) {
                // Leaves only the inner loop; the pools that remain stop at their first candidate,
                // as found stays full.
                if (found.size() >= limit)
                    break;
                if (!completes(candidate, fragment))
                    continue;
                // The first spelling met is kept: a saved "Paris" hides a "PARIS" from the word
                // list.
                const QString lower = candidate.text.toLower();
                if (seen.contains(lower))
                    continue;
                seen.insert(lower);
                found.append({candidate.text, rest(candidate, fragment)});
            }
        // Results of different fragments are never mixed, so each rest in the list continues the
        // same typed part.
        if (!found.isEmpty())
            return found;
    }
    return {};
}

} // namespace

// After the whole text the fragments grow from the end: "New York, Be" gives itself, "Be", " Be"
// and "York, Be". An empty text gives one empty fragment.
QStringList typedStarts(const QString &text)
{
    QStringList fragments{text};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    qsizetype end = text.size();
    int found = 0;
    while (found < furtherFragments) {
        const qsizetype start = finder.toPreviousBoundary();
        if (start < 0)
            break;
        const QStringView character = QStringView(text).mid(start, end - start);
        end = start;
        if (!isSeparator(character))
            continue;
        const qsizetype after = start + character.size();
        // A separator at the very end has nothing after it, so it adds no fragment and doesn't
        // count towards the six.
        if (after < text.size()) {
            fragments.append(text.mid(after));
            ++found;
        }
        // Tested after the append, so the text following the break is still offered; apart from
        // the whole text, no fragment reaches into the line before.
        if (isLineBreak(firstCodePoint(character)))
            break;
    }
    return fragments;
}

std::optional<QString> complete(const QString &text, const QStringList &candidates, int minLetters)
{
    return completeFrom(text, {candidates}, minLetters);
}

QList<Completion> completions(const QString &text, const QStringList &candidates, int minLetters, int limit)
{
    return completionsFrom(text, {candidates}, minLetters, limit);
}

std::optional<QString> suggestion(const QString &field, const QString &text, const QStringList &extra,
                                  const Defaults &settings)
{
    // Tested before candidatesFor, so neither the memory nor the word list is read when there is
    // nothing to complete.
    if (!suggestOn(settings) || text.isEmpty())
        return std::nullopt;
    return completeFrom(text, candidatesFor(field, extra, settings), minLetters(settings));
}

QList<Completion> suggestions(const QString &field, const QString &text, const QStringList &extra, int limit,
                              const Defaults &settings)
{
    // The limit isn't tested here; completionsFrom returns nothing for zero or less.
    if (!suggestOn(settings) || text.isEmpty())
        return {};
    return completionsFrom(text, candidatesFor(field, extra, settings), minLetters(settings), limit);
}

} // namespace FieldMemory
