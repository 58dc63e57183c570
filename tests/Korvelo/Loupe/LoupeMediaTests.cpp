/*
 * Checks how the loupe hosts a 360-degree viewer: making it through a factory, loading, toggling
 * playback, placing it and taking it down. The factory hands out a fake that logs the calls it
 * gets, and the tests compare that log and the widget's geometry.
 */
#include "Korvelo/Loupe/LoupeView.h"

#include "Korvelo/SheetChrome/StackPanel.h"
#include "tests/Korvelo/Loupe/FakePano360View.h"

#include <gtest/gtest.h>

namespace {

struct PanoLoupe
{
    QWidget window;
    LoupeView *loupe = new LoupeView(&window);
    // Dangles once the loupe has let its viewer go; read it only while one is hosted.
    FakePano360View *made = nullptr;
    int viewersMade = 0;

    PanoLoupe()
    {
        window.resize(800, 634);
        loupe->setGeometry(0, 0, 800, 634);
        loupe->makePano360 = [this] {
            ++viewersMade;
            made = new FakePano360View;
            return made;
        };
        window.show();
    }
};

const QStringList recording{QStringLiteral("/card/VID_20240512_101500_00_007.insv"),
                            QStringLiteral("/card/VID_20240512_101500_10_007.insv")};

TEST(LoupeMedia, TheViewerLoadsOncePlaysPausesAndStopsBeforeItGoes)
{
    PanoLoupe harness;
    harness.loupe->show360(recording);
    ASSERT_EQ(harness.loupe->pano(), harness.made);
    EXPECT_TRUE(harness.loupe->showsMedia());
    harness.loupe->show360(recording);
    EXPECT_EQ(harness.viewersMade, 1);

    // Not opened yet: asked to play; then moving: paused.
    harness.loupe->togglePlayback();
    // The fake's play() set its rate to 1, so this second toggle finds it moving and pauses.
    harness.loupe->togglePlayback();
    // Shared before the viewer is taken down, so that the final stop can still be read.
    const std::shared_ptr<QStringList> calls = harness.made->calls;
    EXPECT_EQ(*calls, (QStringList{QStringLiteral("load"), QStringLiteral("play"), QStringLiteral("pause")}));

    harness.loupe->show360({});
    EXPECT_EQ(harness.loupe->pano(), nullptr);
    EXPECT_FALSE(harness.loupe->showsMedia());
    EXPECT_EQ(calls->last(), QStringLiteral("stop"));
    harness.loupe->togglePlayback(); // nothing hosted: nothing happens
}

TEST(LoupeMedia, TheHostedViewerCoversThePictureAreaBelowTheStackPanel)
{
    PanoLoupe harness;
    harness.loupe->show360(recording);
    const QObjectList &children = harness.loupe->children();
    // Qt stacks later siblings on top, so a lower index means further down.
    EXPECT_LT(children.indexOf(harness.made), children.indexOf(harness.loupe->stackPanel()));
    // Widget coordinates run downwards and the bar is at the bottom, so the area starts at 0 and
    // loses 34 in height, until a bare loupe gives it the whole widget.
    EXPECT_EQ(harness.made->geometry(), QRect(0, 0, 800, 600));
    harness.loupe->resize(700, 500);
    EXPECT_EQ(harness.made->geometry(), QRect(0, 0, 700, 466));
    harness.loupe->setBare(true);
    EXPECT_EQ(harness.made->geometry(), QRect(0, 0, 700, 500));
}

TEST(LoupeMedia, WithoutAViewerFactoryNothingIsShown)
{
    LoupeView loupe;
    loupe.show360(recording);
    EXPECT_FALSE(loupe.showsMedia());
}

} // namespace
