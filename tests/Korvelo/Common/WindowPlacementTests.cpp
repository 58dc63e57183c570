/*
 * Checks how a window's frame is fitted to a screen: grown to the least size its content needs,
 * limited to the screen's size, and moved just far enough to lie inside.
 */
#include "Korvelo/Common/Windows/WindowPlacement.h"

#include <gtest/gtest.h>

TEST(WindowPlacement, AFrameIsGrownToItsContentThenMovedAndCutOnlyAsFarAsTheScreenNeeds)
{
    const QRect screen(0, 0, 1600, 1000);
    struct Case
    {
        const char *name;
        QRect frame;
        QSize least;
        QRect fitted;
    };
    // In the second row 80 + 940 = 1020 passes the foot at 1000 by 20, so the top moves from 80 to
    // 60. In the fourth, 300 + 860 = 1160 is 160 too far, which gives 140.
    const Case cases[] = {
        {"inside stays", QRect(100, 100, 800, 600), QSize(400, 300), QRect(100, 100, 800, 600)},
        {"the preview's first frame, past the foot", QRect(80, 80, 1500, 940), QSize(900, 560), QRect(80, 60, 1500, 940)},
        {"content taller than the frame grows it", QRect(460, 110, 680, 780), QSize(680, 860), QRect(460, 110, 680, 860)},
        {"grown past the foot moves up", QRect(460, 300, 680, 780), QSize(680, 860), QRect(460, 140, 680, 860)},
        {"content larger than the screen stops at it", QRect(10, 10, 800, 600), QSize(2000, 1200), screen},
        {"a saved frame larger than the screen", QRect(-50, -50, 2000, 1200), QSize(), screen},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WindowPlacement::fitted(c.frame, c.least, screen), c.fitted) << c.name;
    // The usable area starts at 30, so the top moves from 0 to 30; a default QSize is invalid and
    // asks for no growth.
    EXPECT_EQ(WindowPlacement::fitted(QRect(0, 0, 800, 600), QSize(), QRect(0, 30, 1440, 840)), QRect(0, 30, 800, 600))
        << "under a top bar moves down";
}
