#include "Korvelo/SheetChrome/ReviewBar.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The label sits 12 points in and the button 12 points from the right, both centred in
// the bar's height whatever the label says.
TEST(ReviewBar, LabelAndButtonAreCentredAtTheEnds)
{
    ReviewBar bar;
    EXPECT_TRUE(bar.isHidden());
    EXPECT_EQ(bar.done()->text(), "All Reviewed");
    bar.show(); // laid out while shown, as the sheet shows it
    bar.resize(800, 34);
    bar.setText(QStringLiteral("Reviewing 3 picks from 1 stack. Change ratings or tags here or in the Preview, then:"));
    const QRect label = bar.label()->geometry();
    const QRect done = bar.done()->geometry();
    EXPECT_EQ(label.x(), 12);
    EXPECT_EQ(label.y(), (34 - label.height()) / 2);
    EXPECT_EQ(label.width(), bar.label()->sizeHint().width());
    EXPECT_EQ(done.right() + 1, 800 - 12);
    EXPECT_EQ(done.y(), (34 - done.height()) / 2);

    bar.resize(600, 34);
    EXPECT_EQ(bar.done()->geometry().right() + 1, 600 - 12);
}

} // namespace
