/*
 * Checks how names are made harmless to layout before display: control and direction characters
 * become printable text, while letters of any script pass unchanged. The label is expected to do
 * the same in both its cut text and its tooltip.
 */
#include "Korvelo/Common/Text/ShownText.h"

#include <QTest>

#include <gtest/gtest.h>

TEST(ShownText, ControlCharactersAndDirectionMarksAreShownNotActedOn)
{
    struct Case
    {
        const char *name;
        QString text;
        QString shown;
    };
    // A control character below 0x20 becomes U+2400 plus its code, so a line feed (0x0A) gives
    // U+240A; delete gives U+2421. Direction marks and C1 controls are written out as <U+XXXX>.
    const Case cases[] = {
        {"plain", "EOS_DIGITAL", "EOS_DIGITAL"},
        {"letters of any script", u"Камера 名前"_qs, u"Камера 名前"_qs},
        {"a line break", "EOS\nDIGITAL", u"EOS\u240ADIGITAL"_qs},
        {"a tab and an escape", "A\tB\x1b[31m", u"A\u2409B\u241B[31m"_qs},
        {"delete", "A\x7f", u"A\u2421"_qs},
        {"a right-to-left override", u"card\u202Egpj.exe"_qs, "card<U+202E>gpj.exe"},
        {"isolates and marks", u"\u2067a\u2069\u200F"_qs, "<U+2067>a<U+2069><U+200F>"},
        {"a C1 control", u"a\u0085b"_qs, "a<U+0085>b"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShownText::visible(c.text), c.shown) << c.name;
}

TEST(ShownText, ALongNameIsCutInTheMiddleWithTheWholeNameInItsTooltip)
{
    ElidedLabel label;
    const QString name = QString(200, u'x') + u"\u202E"_qs + "END";
    label.setFullText(name);
    // Far too narrow for over 200 characters, which forces the cut.
    label.resize(120, 20);
    EXPECT_TRUE(label.text().contains(u'…'));
    EXPECT_TRUE(label.text().endsWith("END"));
    EXPECT_EQ(label.toolTip(), QString(200, u'x') + "<U+202E>END");
    EXPECT_FALSE(label.text().contains(QChar(0x202E)));
}
