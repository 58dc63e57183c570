#include "Korvelo/Loupe/LoupeBarLayout.h"

#include <gtest/gtest.h>

namespace {

// A bar with a 100-point name, 200-point exposure, 150-point badge, 40-point zoom label
// and 200-point control, at `width`.
LoupeBarLayout::Fields bar(double width, bool reference = false, bool badgeEmpty = false)
{
    LoupeBarLayout::Fields fields;
    fields.width = width;
    fields.name = QSizeF(100, 16);
    fields.exposure = QSizeF(200, 16);
    fields.badge = QSizeF(150, 16);
    fields.zoomLabel = QSizeF(40, 15);
    fields.zoomControl = QSizeF(200, 22);
    fields.badgeEmpty = badgeEmpty;
    fields.reference = reference;
    return fields;
}

struct BarCase
{
    const char *name;
    LoupeBarLayout::Fields fields;
    bool badge;
    bool zoomLabel;
    bool fileName;
    double exposureX;
    double exposureWidth;
};

class BarNarrowing : public testing::TestWithParam<BarCase>
{
};

TEST_P(BarNarrowing, ShedsBadgeThenZoomLabelThenNameThenCutsTheExposure)
{
    const BarCase &row = GetParam();
    const LoupeBarLayout::Placed placed = LoupeBarLayout::place(row.fields);
    EXPECT_EQ(placed.badgeShown, row.badge);
    EXPECT_EQ(placed.zoomLabelShown, row.zoomLabel);
    EXPECT_EQ(placed.nameShown, row.fileName);
    EXPECT_DOUBLE_EQ(placed.exposure.x(), row.exposureX);
    EXPECT_DOUBLE_EQ(placed.exposure.width(), row.exposureWidth);
    EXPECT_DOUBLE_EQ(placed.exposure.y(), (34 - 16) / 2.0);
}

// Widths: control at width-212, label at width-258, badge at width-432; the name ends at
// 114, so the line needs R >= 334.
INSTANTIATE_TEST_SUITE_P(
    Table, BarNarrowing,
    testing::Values(
        // R = badge left - 20 = width - 452; fits from 786; exposure centred at (width-200)/2.
        BarCase{"wideKeepsEverythingCentred", bar(1200), true, true, true, 500, 200},
        // 786 fits exactly: min(R-L=134, 293) = 134 is the right limit, the left limit 134.
        BarCase{"badgeFitsToThePoint", bar(786), true, true, true, 134, 200},
        // Without the badge R = width - 270: centred at (785 - 200) / 2.
        BarCase{"badgeGoesFirst", bar(785), false, true, true, 292.5, 200},
        // Without the badge R = width - 270, which fits from 604; without the label
        // R = width - 224, which still fits at 603, pushing the exposure left of R.
        BarCase{"zoomLabelGoesNext", bar(603), false, false, true, 179, 200},
        // R = width - 224 fits from 558.
        BarCase{"nameGoesNext", bar(557), false, false, false, 133, 200},
        // Narrower still the exposure starts at 14 and is cut at R = width - 224.
        BarCase{"exposureCutLast", bar(400), false, false, false, 14, 162},
        BarCase{"exposureCutToNothing", bar(200), false, false, false, 14, 0},
        // A reference loupe has no zoom label to shed and runs to the view's edge.
        BarCase{"referenceRunsToTheEdge", bar(400, true, true), true, true, true, 134, 200},
        BarCase{"referenceDropsTheName", bar(300, true, true), false, true, false, 50, 200},
        // An empty badge line leaves R 12 left of the zoom label: 350 at 620.
        BarCase{"emptyBadgeLeavesTwelve", bar(620, false, true), true, true, true, 150, 200}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
