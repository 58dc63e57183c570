/*
 * Checks the contrast ratio between two colours and the tones moved to reach it. The first test
 * pins the ratio to known pairs. The second runs a table of wanted colours over one or more
 * surfaces, asks for a ratio of at least bodyText on each surface, and then checks whether and in
 * which direction the tone moved.
 */
#include "Korvelo/Common/Appearance/ReadableTone.h"

#include <gtest/gtest.h>

TEST(ReadableTone, TheRatioRunsFromOneToTwentyOne)
{
    EXPECT_NEAR(ReadableTone::contrast(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(ReadableTone::contrast(Qt::white, Qt::black), 21.0, 0.01);
    // The grey's relative luminance is about 0.184, so (1 + 0.05) / (0.184 + 0.05) gives about
    // 4.48.
    EXPECT_NEAR(ReadableTone::contrast(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(ReadableTone::contrast(Qt::red, Qt::red), 1.0, 1e-9);
}

// A tone is moved only as far as it must be, towards white over dark surfaces and towards
// black over light ones, until every surface it lies on gives it the ratio.
TEST(ReadableTone, AToneIsMovedOnlyAsFarAsEverySurfaceNeeds)
{
    const QColor dark(0x2B, 0x2B, 0x2D), darkPanel(0x3A, 0x3A, 0x3C), light(0xEF, 0xEF, 0xEF), lightPanel(0xD0, 0xD0, 0xD0);
    QColor translucentText(0xEE, 0xEE, 0xEE);
    // Laid over the first dark surface this blends to 0.55 * 238 + 0.45 * 43, a grey of about 150.
    translucentText.setAlphaF(0.55f);
    struct Case
    {
        const char *name;
        QColor wanted;
        QList<QColor> surfaces;
        bool moved;
    };
    const Case cases[] = {
        {"white on dark stays", Qt::white, {dark, darkPanel}, false},
        {"orange on dark stays", QColor(255, 149, 0), {dark, darkPanel}, false},
        {"orange on light darkens", QColor(255, 149, 0), {light, lightPanel}, true},
        {"green on light darkens", QColor(52, 199, 89), {light}, true},
        {"half-seen text on dark lightens", translucentText, {dark, darkPanel}, true},
        {"grey on dark lightens", QColor(0x45, 0x45, 0x48).darker(130), {dark}, true},
    };
    for (const Case &c : cases) {
        const QColor readable = ReadableTone::readable(c.wanted, c.surfaces);
        for (const QColor &surface : c.surfaces)
            EXPECT_GE(ReadableTone::contrast(readable, surface), ReadableTone::bodyText) << c.name;
        // Compared with the wanted colour as seen over the first surface, not as given, since
        // blending alone would make a translucent colour differ.
        EXPECT_EQ(readable != ReadableTone::over(c.wanted, c.surfaces.first()), c.moved) << c.name;
        const bool overDark = c.surfaces.first().lightnessF() < 0.5;
        if (c.moved)
            EXPECT_EQ(readable.lightnessF() > ReadableTone::over(c.wanted, c.surfaces.first()).lightnessF(), overDark)
                << c.name;
    }
}
