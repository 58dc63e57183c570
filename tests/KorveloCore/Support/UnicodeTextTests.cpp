/*
 * Compares UnicodeText's lowering with a written-out result and with QString::toLower for each
 * row, then checks that its input stays unchanged. The rows include names whose length changes:
 * "İX.JPG" has 6 code units and lowers to 7.
 */
#include "KorveloCore/Support/UnicodeText.h"

#include <gtest/gtest.h>

TEST(UnicodeTextToLower, AgreesWithQtForEveryKindOfName)
{
    const struct
    {
        const char *name;
        QString text;
        QString lower;
    } rows[] = {
        {"camera name", "IMG_0001.CR3", "img_0001.cr3"},
        {"already lower", "clip.mp4", "clip.mp4"},
        {"empty", "", ""},
        {"ASCII edges", "@AZ[`az{", "@az[`az{"},
        {"accented", QStringLiteral("ÉTÉ.JPG"), QStringLiteral("été.jpg")},
        {"longer when lowered", QStringLiteral("İX.JPG"), QStringLiteral("i\u0307x.jpg")},
        {"Kelvin sign to ASCII", QStringLiteral("\u212A.NEF"), "k.nef"},
        {"beyond the BMP", QStringLiteral("\U00010400.TIF"), QStringLiteral("\U00010428.tif")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(UnicodeText::toLower(row.text), row.lower);
        EXPECT_EQ(UnicodeText::toLower(row.text), row.text.toLower());
        // Appended after text that is not lowered again.
        QString appended = "ABC";
        UnicodeText::appendLower(appended, row.text);
        EXPECT_EQ(appended, "ABC" + row.lower);
    }
}

TEST(UnicodeTextToLower, LeavesTheArgumentAlone)
{
    const QString name = "IMG.JPG";
    // QString copies share one buffer, so lowering in place without detaching would alter both
    // names.
    const QString shared = name;
    EXPECT_EQ(UnicodeText::toLower(shared), "img.jpg");
    EXPECT_EQ(shared, "IMG.JPG");
    EXPECT_EQ(name, "IMG.JPG");
}
