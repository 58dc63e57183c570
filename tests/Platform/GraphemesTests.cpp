/*
 * Checks counting and cutting text by grapheme cluster, the unit a reader sees as one character,
 * where QString itself counts UTF-16 units. One table drives both functions: each row's text is
 * counted whole, then cut to its first cutAt clusters.
 */
#include "Platform/Text/Graphemes.h"

#include <gtest/gtest.h>

TEST(Graphemes, CountsAndCutsUserPerceivedCharacters)
{
    struct Case
    {
        const char *name;
        QString text;
        // In clusters, not QString::size(): the flag row is two code points of two UTF-16 units
        // each plus an x, so its size is 5 but its count is 2.
        qsizetype count;
        qsizetype cutAt;
        QString cut;
    } cases[] = {
        {"ascii", "Wedding", 7, 3, "Wed"},
        {"empty", "", 0, 2, ""},
        {"precomposedAccent", QString::fromUtf8("Zo\xc3\xab"), 3, 3, QString::fromUtf8("Zo\xc3\xab")},
        {"combiningAccent", QString::fromUtf8("Zoe\xcc\x88!"), 4, 3, QString::fromUtf8("Zoe\xcc\x88")},
        {"surrogatePairEmoji", QString::fromUtf8("a\xf0\x9f\x93\xb7" "b"), 3, 2, QString::fromUtf8("a\xf0\x9f\x93\xb7")},
        {"flag", QString::fromUtf8("\xf0\x9f\x87\xae\xf0\x9f\x87\xb9" "x"), 2, 1, QString::fromUtf8("\xf0\x9f\x87\xae\xf0\x9f\x87\xb9")},
        {"familyZwjSequence",
         QString::fromUtf8("\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7" "!"), 2, 1,
         QString::fromUtf8("\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7")},
        {"crlfIsOne", "a\r\nb", 3, 2, "a\r\n"},
        {"cutLongerThanText", "abc", 3, 10, "abc"},
        {"cutAtZero", "abc", 3, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Graphemes::count(c.text), c.count);
        EXPECT_EQ(Graphemes::left(c.text, c.cutAt), c.cut);
    }
}
