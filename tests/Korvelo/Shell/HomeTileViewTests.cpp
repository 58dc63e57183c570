#include "Korvelo/Shell/Home/HomeTileView.h"

#include <gtest/gtest.h>

// A title longer than the card is wide takes a second line: the card grows by that line
// rather than cutting the title or the description under it.
TEST(HomeTileView, ALongTitleWrapsAndTheCardGrowsToHoldIt)
{
    const QString text = QStringLiteral("Great for events: sets up a folder for each day, photographer and hand-in.");
    const HomeTileView shortTitle(HomeTile{QStringLiteral("Settings"), QStringLiteral("gearshape"), text});
    const HomeTileView longTitle(
        HomeTile{QStringLiteral("New Photography/Event Project Of Many Words"), QStringLiteral("gearshape"), text});
    const int width = 300;
    const int line = QFontMetrics(QFont(longTitle.font().family(), 17)).height();
    EXPECT_GE(longTitle.heightForWidth(width) - shortTitle.heightForWidth(width), line * 3 / 4);
}
