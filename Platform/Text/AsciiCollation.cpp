#include "Platform/Text/AsciiCollation.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <numeric>

namespace {

constexpr char16_t zero = u'0';

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// ICU splits a number of more digits into several; no name of a camera comes near.
constexpr qsizetype longestNumber = 200;

} // namespace

std::optional<AsciiCollation> AsciiCollation::of(const UCollator *collator)
{
    int32_t rulesLength = 0;
    if (!collator || (ucol_getRules(collator, &rulesLength), rulesLength != 0))
        return std::nullopt;
    std::array<char16_t, pastPrintable - firstPrintable> characters;
    std::iota(characters.begin(), characters.end(), firstPrintable);
    const auto collate = [collator](char16_t a, char16_t b) {
        return ucol_strcoll(collator, reinterpret_cast<const UChar *>(&a), 1, reinterpret_cast<const UChar *>(&b), 1);
    };
    std::stable_sort(characters.begin(), characters.end(), [&](char16_t a, char16_t b) { return collate(a, b) < 0; });
    AsciiCollation made;
    std::uint8_t weight = 1;
    for (size_t i = 0; i < characters.size(); ++i) {
        if (i > 0 && collate(characters[i - 1], characters[i]) != 0)
            ++weight;
        made.m_weights[characters[i]] = weight;
    }
    // A number's weight stands for all of its digits, so the digits must follow one another
    // with no other character among them.
    made.m_numberWeight = made.m_weights[zero];
    for (char16_t c = firstPrintable; c < pastPrintable; ++c) {
        const int expected = made.m_numberWeight + (c - zero);
        const bool amongDigits = made.m_weights[c] >= made.m_numberWeight && made.m_weights[c] <= made.m_numberWeight + 9;
        if (isDigit(c) ? made.m_weights[c] != expected : amongDigits)
            return std::nullopt;
    }
    return made;
}

bool AsciiCollation::appendKey(QByteArray &keys, QStringView text) const
{
    const qsizetype start = keys.size();
    for (qsizetype at = 0; at < text.size();) {
        const char16_t c = text[at].unicode();
        if (c < firstPrintable || c >= pastPrintable) {
            keys.truncate(start);
            return false;
        }
        if (!isDigit(c)) {
            keys.append(char(m_weights[c]));
            ++at;
            continue;
        }
        // Leading zeros don't count: "IMG_010" and "IMG_10" collate alike. A longer number
        // is the greater; of two as long, the first differing digit decides. Each byte is
        // one more than its count or digit, as the key's zero byte ends it.
        while (at < text.size() && text[at] == zero)
            ++at;
        qsizetype end = at;
        while (end < text.size() && isDigit(text[end].unicode()))
            ++end;
        if (end - at > longestNumber) {
            keys.truncate(start);
            return false;
        }
        keys.append(char(m_numberWeight));
        keys.append(char(end - at + 1));
        for (; at < end; ++at)
            keys.append(char(text[at].unicode() - zero + 1));
    }
    keys.append('\0');
    return true;
}
