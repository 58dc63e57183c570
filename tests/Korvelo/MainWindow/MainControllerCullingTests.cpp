// The commands that arrange the sheet: stacks shown or single frames and the sort, each
// keeping the photo the user is on.
#include "tests/Korvelo/MainWindow/LoupeToolsFixture.h"

#include "Korvelo/MainWindow/CullMode.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"
#include "Platform/Settings/Defaults.h"

namespace {

class MainControllerCulling : public LoupeToolsTest
{
protected:
    void TearDown() override
    {
        // Toggling the stacks stores a choice for the sheet, which would otherwise stay in the
        // shared settings.
        Defaults::standard().remove(QStringLiteral("cullMode"));
        LoupeToolsTest::TearDown();
    }
    // The photo index at each position of the sheet, from first to last.
    QList<int> order() const { return controller.library()->visible(); }
};

} // namespace

TEST_F(MainControllerCulling, SortingKeepsTheCurrentPhotoAndTheRandomOrderIsDrawnAgainEachTime)
{
    showSheet(QList<int>(12, 1));
    controller.previewWiring().showInLoupe(2, 0);
    // Photo 2 is third by name. Read backwards, twelve photos put it at 11 - 2 = 9.
    controller.sheetToolbarCommands().setSort(SortMethod::filename, true);
    EXPECT_EQ(controller.library()->sort(), SortMethod::filename);
    EXPECT_TRUE(controller.library()->isReversed());
    EXPECT_EQ(controller.place().position(), 9) << "the third of twelve, read backwards";
    EXPECT_EQ(controller.place().currentPhoto(), 2);

    controller.sheetToolbarCommands().setSort(SortMethod::random, false);
    const QList<int> first = order();
    controller.sheetToolbarCommands().setSort(SortMethod::random, false);
    // Two fair draws of twelve photos agree once in 12!, about 479 million, so chance hardly ever
    // fails this check.
    EXPECT_NE(order(), first);
    EXPECT_EQ(order().at(controller.place().position()), 2);
}

TEST_F(MainControllerCulling, TheStacksToggleIsRememberedForTheSheetOnlyWithoutANarrowingFilter)
{
    showSheet({3, 1});
    const QString key = controller.library()->key();
    controller.previewWiring().showInLoupe(0, 2);
    // Member 2 of the first stack becomes position 2 once the frames stand alone. Stacking again
    // folds it back to position 0, member 2.
    controller.sheetToolbarCommands().toggleStacksShown();
    EXPECT_FALSE(controller.library()->isStacked());
    EXPECT_EQ(CullMode::savedMode(key), false);
    EXPECT_EQ(controller.place().position(), 2) << "the stack's third frame stays current";
    controller.sheetToolbarCommands().toggleStacksShown();
    EXPECT_TRUE(controller.library()->isStacked());
    EXPECT_EQ(CullMode::savedMode(key), true);
    EXPECT_EQ(controller.place().position(), 0);
    EXPECT_EQ(controller.place().member(), 2);

    // The second argument stores the choice for the sheet. The saved value was true until here,
    // and the toggles under the filter must leave this false untouched.
    controller.sheetToolbarCommands().setStacked(false, true);
    SheetFilter fiveStars;
    fiveStars.stars = {5};
    controller.library()->setFilter(fiveStars);
    controller.library()->setStackWhileFiltering(false);
    controller.sheetToolbarCommands().toggleStacksShown();
    // The sheet itself was just unstacked, so these stacks come from stackWhileFiltering, which
    // the toggle switched on.
    EXPECT_TRUE(controller.library()->isStacked());
    EXPECT_TRUE(controller.library()->stackWhileFiltering());
    controller.sheetToolbarCommands().toggleStacksShown();
    EXPECT_TRUE(controller.library()->isStacked()) << "under a filter the toggle flips stacking while filtering";
    EXPECT_FALSE(controller.library()->stackWhileFiltering());
    EXPECT_EQ(CullMode::savedMode(key), false) << "the filtered view's stacks are not the sheet's";
}
