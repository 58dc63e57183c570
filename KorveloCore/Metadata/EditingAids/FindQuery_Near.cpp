// The near match of search terms against words that text recognition found in photos,
// which misreads a letter here and there.
#include "KorveloCore/Metadata/EditingAids/FindQuery.h"

#include <algorithm>
#include <vector>

namespace {

// Spaces and punctuation are not kept, so "New York" and "new-york" both squash to "newyork".
bool isKept(char32_t codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// Decomposition splits é into e and a combining accent, and dropping the non-spacing mark leaves
// the e.
QString withoutAccents(const QString &text)
{
    QString bare;
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    for (const char32_t codePoint : decomposed.toUcs4()) {
        if (QChar::category(codePoint) != QChar::Mark_NonSpacing)
            bare += QString::fromUcs4(&codePoint, 1);
    }
    return bare;
}

// The least number of edits between `needle` and any run of `haystack`.
qsizetype bestEditDistance(const QByteArray &haystack, const QByteArray &needle)
{
    const qsizetype m = haystack.size();
    std::vector<qsizetype> previous(size_t(m + 1), 0); // a run may start anywhere
    std::vector<qsizetype> current(size_t(m + 1));
    for (qsizetype i = 1; i <= needle.size(); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= m; ++j) {
            const qsizetype substitute = previous[j - 1] + (needle[i - 1] == haystack[j - 1] ? 0 : 1);
            current[j] = std::min({substitute, previous[j] + 1, current[j - 1] + 1});
        }
        // The finished row must be in `previous` for the next round and for the minimum below;
        // `current` is then overwritten.
        std::swap(previous, current);
    }
    return *std::min_element(previous.cbegin(), previous.cend()); // and end anywhere
}

} // namespace

QByteArray FindQuery::squash(const QString &text)
{
    QByteArray bytes;
    const QString folded = withoutAccents(text).toCaseFolded().toLower();
    for (const char32_t codePoint : folded.toUcs4()) {
        // One byte for each code point makes the byte count a letter count, which the limits in
        // nearlyContains rest on.
        if (isKept(codePoint))
            bytes.append(codePoint < 128 ? char(codePoint) : char(0));
    }
    return bytes;
}

bool FindQuery::nearlyContains(const QString &haystack, const QString &needle)
{
    const QByteArray hay = squash(haystack);
    const QByteArray pin = squash(needle);
    // A needle of punctuation alone squashes to nothing, and an empty array is contained in any
    // other.
    if (hay.isEmpty() || pin.isEmpty())
        return false;
    // With an edit allowed, so short a needle would hit unrelated words, as "cat" would hit "cut".
    if (pin.size() <= 3)
        return hay.contains(pin);
    const qsizetype allowed = pin.size() < 8 ? 1 : 2;
    return bestEditDistance(hay, pin) <= allowed;
}
