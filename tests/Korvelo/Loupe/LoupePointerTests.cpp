/*
 * Drives the loupe with clicks, drags, wheels, pinches and keys and checks what it asks of its
 * owner. Two fixtures supply the starting states, a fitted square and a picture zoomed past the
 * area, and the harness records each request. Since nothing answers those requests, a loupe that
 * asked to zoom out is still zoomed and the test can go on with it. Wheel and pinch steps are
 * spaced by the harness clock, so tests move it to let the next step through. Settings are read
 * from the shared defaults and are set for one scope at a time.
 */
#include "Korvelo/Loupe/LoupeView.h"

#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/Loupe/FakePano360View.h"
#include "tests/Korvelo/Loupe/LoupeHarness.h"
#include "tests/support/Wait.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The picture area is (0, 34, 800, 600); a square picture fits as (100, 34, 600, 600).
struct FittedSquare : LoupeHarness
{
    FittedSquare() { loupe->setImage(quarters(QSize(300, 300)), QStringLiteral("/a.jpg"), LoupeView::Shown::full); }
};

// The same loupe zoomed to a 1600 by 1200 picture at one image pixel a device pixel,
// centred: its frame is (-400, -266, 1600, 1200).
struct Zoomed : LoupeHarness
{
    Zoomed()
    {
        loupe->setImage(quarters(QSize(400, 300)), QStringLiteral("/a.jpg"), LoupeView::Shown::full);
        loupe->showZoomed(quarters(QSize(1600, 1200)), 1, 1, QPointF(0.5, 0.5), loupe->centre());
    }
};

// Holds a setting for a scope. The end removes the key and doesn't bring back an earlier value, so
// two scopes for the same key must not be nested.
struct ScopedSetting
{
    QString key;
    ScopedSetting(QString k, const QVariant &value) : key(std::move(k)) { Defaults::standard().setValue(key, value); }
    ~ScopedSetting() { Defaults::standard().remove(key); }
};

void expectNear(QPointF actual, QPointF expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

TEST(LoupePointer, AClickOnThePictureAsksToZoomInAtItsFractionAndOnTheBarDoesNothing)
{
    FittedSquare harness;
    // The picture starts at (100, 34) and is 600 wide: (250 - 100) / 600 and (184 - 34) / 600 are
    // both 0.25.
    harness.click(QPointF(250, 184));
    ASSERT_EQ(harness.zoomIns.size(), 1u);
    expectNear(harness.zoomIns[0], QPointF(0.25, 0.25));
    EXPECT_EQ(harness.loupe->lastClick(), QPointF(250, 184));

    // In the area beside the picture: the middle.
    harness.click(QPointF(50, 300));
    ASSERT_EQ(harness.zoomIns.size(), 2u);
    EXPECT_EQ(harness.zoomIns[1], QPointF(0.5, 0.5));

    // Height 10 lies in the bar, which takes up the lowest 34 points.
    harness.click(QPointF(400, 10));
    EXPECT_EQ(harness.zoomIns.size(), 2u);
    EXPECT_EQ(harness.zoomOuts, 0);
}

TEST(LoupePointer, WithoutAPictureAClickAsksNothing)
{
    LoupeHarness harness;
    harness.click(QPointF(400, 300));
    EXPECT_TRUE(harness.zoomIns.empty());
    EXPECT_EQ(harness.zoomOuts, 0);
}

TEST(LoupePointer, ACtrlClickZoomsOutEvenWhenFitted)
{
    FittedSquare harness;
    // The request goes out although there is nothing to zoom out of; what to do with it is left to
    // the owner.
    harness.click(QPointF(250, 184), Qt::ControlModifier);
    EXPECT_EQ(harness.zoomOuts, 1);
    EXPECT_TRUE(harness.zoomIns.empty());
}

TEST(LoupePointer, AFittedDragMovesNothingAndClicksWhereItIsReleased)
{
    FittedSquare harness;
    harness.press(QPointF(250, 184));
    harness.drag(QPointF(450, 384));
    harness.release(QPointF(450, 384));
    EXPECT_TRUE(harness.pans.empty());
    ASSERT_EQ(harness.zoomIns.size(), 1u);
    // Counted from the release point, (450 - 100) / 600, not from where the button went down.
    expectNear(harness.zoomIns[0], QPointF(350 / 600.0, 350 / 600.0));
}

TEST(LoupePointer, ZoomedAPressMovingThreePointsOrLessZoomsOutAndMoreItPans)
{
    Zoomed harness;
    // The area's centre is (400, 334), so the corner is at 400 - 800 = -400 and 334 - 600 = -266.
    EXPECT_EQ(harness.loupe->zoomFrame(), QRectF(-400, -266, 1600, 1200));

    harness.press(QPointF(400, 334));
    // Two points each way is a distance of about 2.8, still within the three that count as a
    // click.
    harness.drag(QPointF(402, 336));
    harness.release(QPointF(402, 336));
    EXPECT_EQ(harness.zoomOuts, 1);

    // The short drag moved the picture too: its frame is now (-398, -264).
    harness.pans.clear();
    harness.press(QPointF(400, 334));
    harness.drag(QPointF(410, 334));
    harness.release(QPointF(410, 334));
    EXPECT_EQ(harness.zoomOuts, 1);
    ASSERT_FALSE(harness.pans.empty());
    // The centre's fraction after ten points to the right: the frame starts at -388, so (400 +
    // 388) / 1600, and (334 + 264) / 1200.
    expectNear(harness.pans.back(), QPointF(788 / 1600.0, 598 / 1200.0));

    // Dragged far right and down, the picture stops with its edges on the area's.
    harness.press(QPointF(400, 334));
    harness.drag(QPointF(1400, -666));
    harness.release(QPointF(1400, -666));
    // Unclamped, the frame would start at (612, -1264). Its left edge stops at 0 and its top at
    // 634, which puts y at 634 - 1200 = -566.
    EXPECT_EQ(harness.loupe->zoomFrame(), QRectF(0, -566, 1600, 1200));
    expectNear(harness.pans.back(), QPointF(400 / 1600.0, 900 / 1200.0));
}

TEST(LoupePointer, ZoomedGeometryClampsCentresAndReportsTheCentre)
{
    Zoomed harness;
    LoupeView &loupe = *harness.loupe;
    expectNear(*loupe.zoomCentreFraction(), QPointF(0.5, 0.5));
    // As far to the left and up as a centre can go: the frame becomes (0, -566), with two edges
    // exactly on the area's, so clamping changes nothing.
    loupe.centreZoom(QPointF(0.25, 0.75));
    expectNear(*loupe.zoomCentreFraction(), QPointF(0.25, 0.75));
    EXPECT_EQ(loupe.pictureFrame(), loupe.zoomFrame());

    // A zoomed picture smaller than the area is centred, wherever it was asked to be.
    loupe.showZoomed(quarters(QSize(400, 300)), 0.5, 2, QPointF(0, 0), QPointF(0, 0));
    // (800 - 400) / 2 = 200 and 34 + (600 - 300) / 2 = 184; the fraction and point passed in have
    // no effect.
    EXPECT_EQ(loupe.zoomFrame(), QRectF(200, 184, 400, 300));
    EXPECT_DOUBLE_EQ(loupe.zoomFactor(), 0.5);

    loupe.showFitted();
    EXPECT_FALSE(loupe.zoomed());
    EXPECT_EQ(loupe.zoomCentreFraction(), std::nullopt);
    // Without a zoomed picture there is nothing to centre, and the fitted frame stays.
    loupe.centreZoom(QPointF(0.1, 0.1));
    EXPECT_EQ(loupe.pictureFrame(), loupe.fittedFrame());
}

TEST(LoupePointer, WithDoubleClickClosingASingleClickWaitsOutTheInterval)
{
    ScopedSetting closes(QStringLiteral("previewDoubleClickCloses"), true);
    FittedSquare harness;
    harness.loupe->onDoubleClick = [&] { ++harness.doubleClicks; };

    harness.click(QPointF(250, 184));
    EXPECT_TRUE(harness.zoomIns.empty());
    // A first click may be half of a double click, so it is held back, not reported at once.
    EXPECT_TRUE(harness.loupe->hasPendingClick());
    // Waits in real time; the harness clock isn't moved here.
    EXPECT_TRUE(Wait::until([&] { return !harness.zoomIns.empty(); }));
    expectNear(harness.zoomIns[0], QPointF(0.25, 0.25));

    harness.click(QPointF(250, 184));
    // Qt delivers a double click as press, release, double-click, release. The second event drops
    // the click still pending, which is why zoomIns stays at one.
    harness.mouse(QEvent::MouseButtonDblClick, QPointF(250, 184), Qt::LeftButton);
    harness.release(QPointF(250, 184));
    EXPECT_EQ(harness.doubleClicks, 1);
    EXPECT_FALSE(harness.loupe->hasPendingClick());
    EXPECT_EQ(harness.zoomIns.size(), 1u);
}

TEST(LoupePointer, WithNextAMouseWheelStepsPhotosAtMostEveryTwelfthOfASecondPlus)
{
    ScopedSetting next(QStringLiteral("previewWheelAction"), QStringLiteral("next"));
    FittedSquare harness;
    EXPECT_TRUE(harness.wheel(QPointF(400, 300), 1));
    harness.later(0.1);
    // A dropped turn still counts as taken, so it doesn't go on to whatever lies behind the loupe.
    EXPECT_TRUE(harness.wheel(QPointF(400, 300), -1)); // within 0.12 s: dropped
    harness.later(0.13);
    // Half notches gather: the two together make the one step. Turning away from the user steps
    // back (-1), towards the user forward (1).
    EXPECT_TRUE(harness.wheel(QPointF(400, 300), -0.5));
    EXPECT_TRUE(harness.wheel(QPointF(400, 300), -0.5));
    EXPECT_EQ(harness.wheelSteps, (std::vector<int>{-1, 1}));
    EXPECT_TRUE(harness.zoomSteps.empty());

    // A touchpad scrolls instead; with Ctrl it zooms, twelve pixels to a step.
    harness.later(1);
    // A pixel delta marks the event as a touchpad's. Without Ctrl it is left alone, even though it
    // carries an angle as well.
    EXPECT_FALSE(harness.wheel(QPointF(400, 300), 0.1, QPoint(0, 30)));
    EXPECT_TRUE(harness.wheel(QPointF(400, 300), 0.05, QPoint(0, 6), Qt::ControlModifier));
    EXPECT_TRUE(harness.zoomSteps.empty());
    // 6 + 6 pixels reach the twelve of a step.
    EXPECT_TRUE(harness.wheel(QPointF(400, 300), 0.05, QPoint(0, 6), Qt::ControlModifier));
    ASSERT_EQ(harness.zoomSteps.size(), 1u);
    EXPECT_EQ(harness.zoomSteps[0].first, 1);
    EXPECT_EQ(harness.wheelSteps.size(), 2u);
}

TEST(LoupePointer, WheelZoomStepsAreSpacedAndReportTheFractionUnderThePointer)
{
    FittedSquare harness; // "zoom" is the standard action
    EXPECT_TRUE(harness.wheel(QPointF(250, 184), -1));
    harness.later(0.15);
    // The gap has to be longer than 0.15 s, so exactly 0.15 is too soon, and the 0.01 added next
    // makes it enough.
    EXPECT_TRUE(harness.wheel(QPointF(250, 184), 1)); // not more than 0.15 s: dropped
    harness.later(0.01);
    EXPECT_TRUE(harness.wheel(QPointF(250, 184), 1));
    ASSERT_EQ(harness.zoomSteps.size(), 2u);
    EXPECT_EQ(harness.zoomSteps[0].first, -1);
    EXPECT_EQ(harness.zoomSteps[1].first, 1);
    expectNear(*harness.zoomSteps[1].second, QPointF(0.25, 0.25));
    EXPECT_EQ(harness.loupe->lastClick(), QPointF(250, 184));

    // On the bar a plain wheel goes on; Ctrl zooms without a fraction.
    harness.later(1);
    EXPECT_FALSE(harness.wheel(QPointF(400, 10), 1));
    // With Ctrl the wheel zooms from the bar too, but no part of the picture is under the pointer
    // there.
    EXPECT_TRUE(harness.wheel(QPointF(400, 10), 1, {}, Qt::ControlModifier));
    ASSERT_EQ(harness.zoomSteps.size(), 3u);
    EXPECT_EQ(harness.zoomSteps[2].second, std::nullopt);
}

TEST(LoupePointer, ZoomedTheStepFractionIsTheZoomedPicturesClampedToIt)
{
    Zoomed harness;
    harness.wheel(QPointF(400, 334), 1);
    ASSERT_EQ(harness.zoomSteps.size(), 1u);
    // Measured in the zoomed frame, not the fitted one: (400 + 400) / 1600 and (334 + 266) / 1200.
    expectNear(*harness.zoomSteps[0].second, QPointF(0.5, 0.5));
}

TEST(LoupePointer, TheOlderWheelSettingSaysNoneAndTheCropToolStopsWheelZoom)
{
    {
        // The inner scope removes the key before the checks after it, which rely on the standard
        // action.
        ScopedSetting off(QStringLiteral("wheelZooms"), false);
        EXPECT_EQ(LoupeView::wheelAction(), QStringLiteral("none"));
        FittedSquare harness;
        EXPECT_FALSE(harness.wheel(QPointF(400, 300), 1));
        EXPECT_TRUE(harness.zoomSteps.empty());
    }
    EXPECT_EQ(LoupeView::wheelAction(), QStringLiteral("zoom"));
    FittedSquare harness;
    harness.loupe->setCropTool(true);
    // Even Ctrl doesn't zoom while the crop tool is on, and the event is left for others.
    EXPECT_FALSE(harness.wheel(QPointF(400, 300), 1, {}, Qt::ControlModifier));
    harness.pinch(QPointF(400, 300), Qt::ZoomNativeGesture, 0.5);
    EXPECT_TRUE(harness.zoomSteps.empty());
}

TEST(LoupePointer, PinchesGatherToStepsAndABurstMakesFewSteps)
{
    FittedSquare harness;
    harness.pinch(QPointF(250, 184), Qt::BeginNativeGesture);
    // A tenth is less than a step; the second tenth completes it.
    harness.pinch(QPointF(250, 184), Qt::ZoomNativeGesture, 0.1);
    EXPECT_TRUE(harness.zoomSteps.empty());
    harness.pinch(QPointF(250, 184), Qt::ZoomNativeGesture, 0.1);
    ASSERT_EQ(harness.zoomSteps.size(), 1u);
    EXPECT_EQ(harness.zoomSteps[0].first, 1);
    expectNear(*harness.zoomSteps[0].second, QPointF(0.25, 0.25));

    // Hundreds of events within a moment: steps stay spaced by the clock.
    for (int i = 0; i < 300; ++i) {
        harness.pinch(QPointF(250, 184), Qt::ZoomNativeGesture, -0.07);
        harness.wheel(QPointF(250, 184), -0.4);
    }
    // No time has passed since the first step, so none of the 600 events makes another.
    EXPECT_EQ(harness.zoomSteps.size(), 1u);
    harness.later(0.2);
    // The burst leaves no queue of steps behind: once the time is up, one pinch gives one step.
    harness.pinch(QPointF(250, 184), Qt::ZoomNativeGesture, -0.2);
    ASSERT_EQ(harness.zoomSteps.size(), 2u);
    EXPECT_EQ(harness.zoomSteps[1].first, -1);
}

TEST(LoupePointer, HostedMediaStopPinchAndWheelZoom)
{
    FittedSquare harness;
    harness.loupe->makePano360 = [] { return new FakePano360View; };
    // Media take over from the picture, though one is still set, so neither a pinch nor a wheel
    // has anything to zoom.
    harness.loupe->show360({QStringLiteral("/v/VID_1.insv")});
    ASSERT_TRUE(harness.loupe->showsMedia());
    harness.pinch(QPointF(250, 184), Qt::ZoomNativeGesture, 0.5);
    EXPECT_FALSE(harness.wheel(QPointF(250, 184), 1));
    EXPECT_TRUE(harness.zoomSteps.empty());
}

TEST(LoupePointer, TheZoomControlReportsItsPresetAndShowsTheState)
{
    FittedSquare harness;
    std::vector<std::optional<double>> amounts;
    harness.loupe->onZoomAmount = [&](std::optional<double> amount) { amounts.push_back(amount); };
    SegmentedControl *control = harness.loupe->zoomControl();
    ASSERT_EQ(control->count(), 5);
    EXPECT_EQ(control->segment(0)->text(), QStringLiteral("Fit"));
    EXPECT_EQ(control->segment(4)->text(), QStringLiteral("400%"));
    // Segment 3 stands for a factor of 2. Fit has no factor and is reported as an empty amount.
    QTest::mouseClick(control->segment(3), Qt::LeftButton);
    QTest::mouseClick(control->segment(0), Qt::LeftButton);
    EXPECT_EQ(amounts, (std::vector<std::optional<double>>{2.0, std::nullopt}));

    harness.loupe->showZoomState(true, 1, QStringLiteral("100%"));
    EXPECT_EQ(control->selectedSegment(), 2);
    EXPECT_EQ(harness.loupe->zoomLabel()->text(), QStringLiteral("100%"));
    // A factor of 3 matches no segment, so none is selected and the label alone tells the zoom.
    harness.loupe->showZoomState(true, 3, QStringLiteral("300%"));
    EXPECT_EQ(control->selectedSegment(), -1);
    // When not zoomed, Fit is selected whatever the factor says.
    harness.loupe->showZoomState(false, 3, QStringLiteral("Fit"));
    EXPECT_EQ(control->selectedSegment(), 0);
}

TEST(LoupePointer, TheCursorFollowsZoomAndCtrl)
{
    FittedSquare harness;
    LoupeView &loupe = *harness.loupe;
    const QPointF inside(250, 184);
    EXPECT_EQ(loupe.cursorAt(inside), LoupeView::Pointer::zoomIn);
    EXPECT_EQ(loupe.cursorAt(QPointF(400, 10)), LoupeView::Pointer::arrow);
    QTest::keyPress(&loupe, Qt::Key_Control, Qt::ControlModifier);
    // Ctrl turns a click into zooming out, so the fitted picture no longer offers the zoom-in
    // cursor.
    EXPECT_EQ(loupe.cursorAt(inside), LoupeView::Pointer::arrow);
    loupe.showZoomed(quarters(QSize(1600, 1200)), 1, 1, QPointF(0.5, 0.5), loupe.centre());
    EXPECT_EQ(loupe.cursorAt(inside), LoupeView::Pointer::zoomOut);
    QTest::keyRelease(&loupe, Qt::Key_Control, Qt::NoModifier);
    // A zoomed picture shows zoom-out with or without Ctrl, because a plain click zooms out as
    // well.
    EXPECT_EQ(loupe.cursorAt(inside), LoupeView::Pointer::zoomOut);
    harness.press(inside);
    // The hand closes on the press itself, before the pointer has moved.
    EXPECT_EQ(loupe.cursorAt(inside), LoupeView::Pointer::closedHand);
    harness.release(inside);
}

} // namespace
