/*
 * Checks a section whose title row folds its content away. A click or a screen reader's toggle
 * changes the section and emits toggled with the new state, while setOpen changes it silently.
 * That lets a host set the state without hearing its own change back.
 */
#include "Korvelo/Common/Controls/FoldingSection.h"

#include "tests/support/Named.h"
#include "tests/support/ScreenReaderToggle.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(FoldingSection, TheTitleRowFoldsAndUnfoldsTheContentAndTellsTheHost)
{
    auto *content = new QLabel("Inside");
    FoldingSection section(content);
    section.setTitle("Lightroom Collections");
    section.setSummary("2 collections");
    // A widget in a window that isn't shown counts as invisible, so without this the check that
    // the content starts folded would prove nothing.
    section.show();
    QSignalSpy toggled(&section, &FoldingSection::toggled);
    auto *header = section.findChild<QToolButton *>();
    ASSERT_EQ(header->accessibleName(), "Lightroom Collections");
    EXPECT_FALSE(content->isVisible());
    EXPECT_EQ(header->arrowType(), Qt::RightArrow);

    QTest::mouseClick(header, Qt::LeftButton);
    EXPECT_TRUE(content->isVisible());
    EXPECT_EQ(header->arrowType(), Qt::DownArrow);
    // The summary is a label of its own, so a click on it has to be passed on to the title row;
    // this second click folds the section again.
    QLabel *summary = withText<QLabel>(section, "2 collections");
    ASSERT_NE(summary, nullptr);
    QTest::mouseClick(summary, Qt::LeftButton);
    EXPECT_FALSE(content->isVisible()) << "the summary is part of the title row";
    // Stops here on a wrong count, as the next lines read both signals by index.
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_EQ(toggled.at(0).at(0).toBool(), true);
    EXPECT_EQ(toggled.at(1).at(0).toBool(), false);

    section.setOpen(true);
    EXPECT_TRUE(content->isVisible());
    EXPECT_EQ(toggled.count(), 2) << "the host's own change isn't echoed";
}

// A screen reader toggles the title row without a click: the section opens or folds and
// tells the host all the same.
TEST(FoldingSection, AScreenReadersToggleFoldsAndTellsTheHost)
{
    auto *content = new QLabel("Inside");
    FoldingSection section(content);
    section.setTitle("Lightroom Collections");
    section.show();
    QSignalSpy toggled(&section, &FoldingSection::toggled);
    auto *header = section.findChild<QToolButton *>();
    for (const bool open : {true, false}) {
        screenReaderToggles(header);
        EXPECT_EQ(content->isVisible(), open);
        EXPECT_EQ(section.isOpen(), open);
        ASSERT_FALSE(toggled.isEmpty());
        // Taking the signal out leaves the list empty for the next round, so a second signal for
        // one toggle would be caught by the next value or by the final check.
        EXPECT_EQ(toggled.takeFirst().at(0).toBool(), open);
    }
    EXPECT_TRUE(toggled.isEmpty()) << "once for each toggle";
}
