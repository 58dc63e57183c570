/*
 * Checks the text the progress strip builds from a position, a total and an optional time left,
 * and the blue track it paints, read back from a grabbed image.
 */
#include "Korvelo/PreviewWindow/PreviewProgress.h"

#include "Korvelo/Common/Appearance/SystemColors.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

struct EnglishLocale
{
    // Default-built, so it holds the locale in force before the constructor body replaces it. The
    // comma in 1,204 depends on that locale.
    QLocale saved;
    EnglishLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~EnglishLocale() { QLocale::setDefault(saved); }
};

} // namespace

TEST(PreviewProgress, ReadsThePositionWithGroupingAndTheTimeLeft)
{
    EnglishLocale english;
    PreviewProgress progress;
    progress.set(1204, 2310, std::nullopt);
    EXPECT_EQ(progress.text(), QStringLiteral("1,204 of 2,310"));
    progress.set(1204, 2310, QStringLiteral("3 min left"));
    EXPECT_EQ(progress.text(), QStringLiteral("1,204 of 2,310 \u00B7 3 min left"));
}

TEST(PreviewProgress, FillsTheTrackOnlyWhenThereIsSomethingToCount)
{
    PreviewProgress progress;
    progress.resize(600, 16);
    progress.set(0, 0, std::nullopt);
    QImage drawn = progress.grab().toImage();
    EXPECT_NE(drawn.pixelColor(20, 8), SystemColors::blue());
    progress.set(5, 10, std::nullopt);
    drawn = progress.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(20, 8), SystemColors::blue());
    // 5 of 10 on a 600-wide strip leaves x 400 past the filled half.
    EXPECT_NE(drawn.pixelColor(400, 8), SystemColors::blue());
}
