#include "Korvelo/MainWindow/Seams/Sheet/SheetPlace.h"

#include <gtest/gtest.h>

// A stack walked in the loupe, then left for another group: the cycling and the members
// seen belong to the stack they were gathered in.
TEST(SheetPlace, StackWalkIsForgottenOnEnteringAnotherGroup)
{
    SheetPlace place;
    place.enterGroup(4);
    place.cycleTo(1, 1);
    place.cycleTo(2, 1);
    EXPECT_EQ(place.seenInStack(), (QSet<int>{0, 1, 2}));
    EXPECT_EQ(place.cycling(), 1);

    place.keepAt(7, 2); // a regroup moved the same photo
    EXPECT_EQ(place.position(), 7);
    EXPECT_EQ(place.cycling(), 1) << "a regroup is no move: the walk goes on";
    EXPECT_EQ(place.seenInStack(), (QSet<int>{0, 1, 2}));

    place.headFor(3);
    EXPECT_EQ(place.direction(), -1);
    place.enterMember(3, 1);
    EXPECT_EQ(place.position(), 3);
    EXPECT_EQ(place.member(), 1);
    EXPECT_EQ(place.cycling(), 0);
    EXPECT_EQ(place.seenInStack(), (QSet<int>{1}));
    place.headFor(5);
    EXPECT_EQ(place.direction(), 1);
}

TEST(SheetPlace, VisiblePositionIsNoneForAPhotoOffTheSheet)
{
    SheetPlace place;
    place.setVisiblePositions({{QStringLiteral("/a.jpg"), 0}, {QStringLiteral("/b.jpg"), 2}});
    EXPECT_EQ(place.visiblePosition(QStringLiteral("/b.jpg")), 2);
    EXPECT_EQ(place.visiblePosition(QStringLiteral("/gone.jpg")), std::nullopt);
}
