/*
 * Checks how outside text becomes file names: one name cleaned, a relative path cleaned part by
 * part, and a stem shortened to make room for its tail. Lengths are limited in UTF-8 bytes, not in
 * characters.
 */
#include "KorveloCore/Support/FileName.h"

#include <gtest/gtest.h>

TEST(FileNameSafe, OneCleaningForEveryNameMadeFromOutsideText)
{
    const QString emoji = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // one character, 18 bytes
    const struct
    {
        const char *name;
        QString text;
        QString fallback;
        QString safe;
    } rows[] = {
        {"plain", "IMG_0001", "F", "IMG_0001"},
        {"slash", "a/b", "F", "a-b"},
        {"NUL and controls", QStringLiteral("a\u0000b\u0007c\u007F\u0085"), "F", "abc"},
        {"line breaks", QStringLiteral("a\nb\r\u2028c\u2029"), "F", "abc"},
        {"leading points", "..hidden", "F", "hidden"},
        {"points and blanks", " . .x. ", "F", "x."},
        {"dot dot", "..", "F", "F"},
        {"empty", "", "F", "F"},
        {"empty fallback", " \t", "", ""},
        {"cut at 255 bytes", QString(300, QLatin1Char('a')), "F", QString(255, QLatin1Char('a'))},
        {"cut between characters", QString(250, QLatin1Char('a')) + emoji, "F", QString(250, QLatin1Char('a'))},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // In the last row 250 + 18 bytes exceed 255, so the emoji goes whole rather than being
        // split at one of its joiners.
        EXPECT_EQ(FileName::safe(row.text, row.fallback), row.safe);
    }
}

TEST(FileNameSafe, PathsStayInsideTheFolderTheyAreJoinedTo)
{
    // Parts that clean to nothing, such as "..", "." or a blank, drop out instead of taking a
    // fallback.
    EXPECT_EQ(FileName::safePath("../../etc/./.ssh"), "etc/ssh");
    EXPECT_EQ(FileName::safePath("Day 2/ /Card\n1/"), "Day 2/Card1");
    EXPECT_EQ(FileName::safePath(".."), "");
}

TEST(FileNameSafe, FittingCutsTheStemAndKeepsTheTail)
{
    EXPECT_EQ(FileName::fitted("IMG", "-A.JPG"), "IMG-A.JPG");
    const QString fitted = FileName::fitted(QString(200, QChar(0x00E9)), "-AB.JPG");
    // The tail takes 7 of 255 bytes, leaving 248, which hold 124 letters of two bytes each.
    EXPECT_EQ(fitted, QString(124, QChar(0x00E9)) + "-AB.JPG");
    EXPECT_LE(fitted.toUtf8().size(), FileName::maxNameBytes);
}
