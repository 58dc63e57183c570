/*
 * Checks that a needle is found only where it starts and ends on character boundaries, so a letter
 * is not matched without its combining mark. Positions count UTF-16 units, and -1 means not found.
 */
#include "KorveloCore/Support/CharacterSearch.h"

#include <gtest/gtest.h>

TEST(CharacterSearch, MatchesStartAndEndOnCharacterBoundaries)
{
    struct Case { const char *name; QString text; QString needle; qsizetype first; qsizetype last; };
    const QString combining = QStringLiteral("\u0301");
    const Case cases[] = {
        {"plain", "a=b=c", "=", 1, 3},
        {"needle followed by a mark", "=" + combining + "a=", "=", 3, 3},
        {"needle ending inside a character", "xe" + combining + "e", "e", 3, 3},
        {"cr lf is one character", "a\r\nb\n", "\n", 4, 4},
        {"absent", "abc", "=", -1, -1},
        {"empty needle", "abc", "", -1, -1},
    };
    for (const Case &c : cases) {
        const CharacterSearch search(c.text);
        EXPECT_EQ(search.indexOf(c.needle), c.first) << c.name;
        EXPECT_EQ(search.lastIndexOf(c.needle, c.text.size()), c.last) << c.name;
    }
    const QString text = QStringLiteral("#a#b");
    // The end is exclusive: the "#" at 2 lies outside the first two units, which leaves the one at
    // 0.
    EXPECT_EQ(CharacterSearch(text).lastIndexOf("#", 2), 0);
    EXPECT_EQ(CharacterSearch(text).indexOf("#", 1), 2);
}
