// The in-sheet magnifier at one image pixel per screen pixel, stretched from the preview at
// hand until the full image arrives, and the switch of the Lightroom-edit display.
#include "tests/Korvelo/MainWindow/LoupeToolsFixture.h"

#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/SheetMagnifier.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SheetChrome/KeyButton.h"
#include "Korvelo/SheetChrome/SheetLoupe.h"
#include "Korvelo/SheetChrome/SheetToolbar.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Wait.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTest>

namespace {

// The magnifier's window is never shown here: two device pixels a point.
constexpr double scale = 2;

class MainControllerMagnifier : public LoupeToolsTest
{
protected:
    // The tests here switch the edits display, which is stored; the key is removed so that the
    // next test starts from the default.
    void TearDown() override
    {
        Defaults::standard().remove("showLightroomEdits");
        LoupeToolsTest::TearDown();
    }

    // The photo's loupe picture, once the pipeline holds it.
    QImage loupePicture(int photo)
    {
        // The pipeline loads in its own time, so the picture is asked for and then awaited.
        // EXPECT_TRUE is used because ASSERT_TRUE can't stand in a function that returns a value;
        // after a timeout the caller gets a null image.
        controller.pipeline()->keepLoupe({url(photo)});
        EXPECT_TRUE(Wait::until([&] { return !controller.pipeline()->loupeImage(url(photo)).isNull(); }));
        return controller.pipeline()->loupeImage(url(photo));
    }
    SheetLoupe *loupe() { return controller.views().sheetLoupe; }
};

} // namespace

TEST_F(MainControllerMagnifier, APreviewWithoutCaptureFactsIsStretchedEightfoldUntilTheFullImageArrives)
{
    // Facts this narrow are a preview's, not the photo's.
    showSheet({1}, {64, 48});
    const QImage picture = loupePicture(0);
    controller.sheetMagnifier().sheetLoupeBegin(0, {0.25, 0.5});
    EXPECT_EQ(controller.sheetMagnifier().sheetLoupeURL(), url(0));
    // isHidden reads the widget's own state. isVisible would be false in any case while the window
    // around it isn't shown.
    EXPECT_FALSE(loupe()->isHidden());
    // Eight screen pixels for one preview pixel, at two pixels a point: the rectangle is four
    // points wide for each pixel of the preview. This is checked before the wait below, while the
    // preview is still what the magnifier shows.
    EXPECT_EQ(loupe()->pictureRect().size(), QSizeF(picture.size() * 8) / scale);
    EXPECT_EQ(loupe()->centre().y(), 0.5);

    // At one image pixel per screen pixel the 64 × 48 image takes 32 × 24 points, so the rectangle
    // shrinks when the full image replaces the stretched preview.
    ASSERT_TRUE(Wait::until([&] { return loupe()->pictureRect().size() == QSizeF(64, 48) / scale; }))
        << "the full image at its own size";
}

TEST_F(MainControllerMagnifier, FactsInTheSensorsOrientationAreTurnedToTheTurnedPicture)
{
    Fixtures::JpegFields turned;
    turned.size = {640, 480};
    turned.orientation = 6;
    Fixtures::writeJpeg(folder(), "IMG_000.JPG", turned);
    showSheet({1});
    // The facts must be in before the press, because the magnifier takes the photo's true size
    // from them; without them it would stretch the preview eightfold.
    ASSERT_TRUE(Wait::until([&] { return controller.library()->infos().value(0).has_value(); }));
    const QImage picture = loupePicture(0);
    ASSERT_GT(picture.height(), picture.width()) << "the preview shows the photo upright";
    controller.sheetMagnifier().sheetLoupeBegin(0, {0.5, 0.5});
    // The file says 640 × 480, but orientation 6 shows it 480 wide and 640 high, which makes 240 ×
    // 320 points. Facts left unturned would give 320 × 240.
    EXPECT_EQ(loupe()->pictureRect().size(), QSizeF(480, 640) / scale);
}

TEST_F(MainControllerMagnifier, TheEditsDisplayIsStoredAndShownOnEveryControl)
{
    showSheet({1});
    // Off comes first and on last, so the setting is on when the loop ends and the toggle after it
    // must turn it off.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        controller.sheetMagnifier().setShowEdits(on);
        EXPECT_EQ(Defaults::standard().boolValue("showLightroomEdits"), on);
        EXPECT_EQ(SheetMagnifier::showEditsOn(), on);
        EXPECT_EQ(controller.pipeline()->showEdits(), on);
        EXPECT_EQ(controller.preview()->side()->showEdits()->isChecked(), on);
        EXPECT_EQ(controller.views().toolbar->showEdits()->isOn(), on);
    }
    controller.sheetMagnifier().toggleShowEdits();
    EXPECT_FALSE(SheetMagnifier::showEditsOn()) << "the toolbar's toggle turns the stored setting";
}

TEST_F(MainControllerMagnifier, ReleasedBeforeTheFullImageCameTheMagnifierStaysHidden)
{
    // The main window's own grid, whose loupe press the controller wired.
    MainController own;
    // The sheet is opened through the fixture, and `own` is then given the same library, so url(0)
    // names the same photo for both controllers.
    showSheet({1}, {640, 480});
    own.setLibrary(controller.library());
    own.grid()->reloadData();
    // The loupe picture is awaited before the press, so the magnifier has something to show at
    // once and the press doesn't depend on loading time.
    own.pipeline()->keepLoupe({url(0)});
    ASSERT_TRUE(Wait::until([&] { return !own.pipeline()->loupeImage(url(0)).isNull(); }));

    // The grid's callbacks are called directly in place of a mouse press. The release follows with
    // no wait between them, so the full image is still on its way when the magnifier closes.
    own.grid()->onLoupeBegin(0, {0.5, 0.5});
    EXPECT_FALSE(own.views().sheetLoupe->isHidden());
    EXPECT_EQ(own.sheetMagnifier().sheetLoupeURL(), url(0));
    own.grid()->onLoupeEnd();
    EXPECT_TRUE(own.views().sheetLoupe->isHidden());
    EXPECT_FALSE(own.sheetMagnifier().sheetLoupeURL());
    // A later request of the same file is answered after the magnifier's own.
    bool answered = false;
    // This answer serves as a marker: once it is in, the magnifier's earlier request has been
    // answered too, and the checks below show that the late image neither reopened the magnifier
    // nor gave it a picture.
    own.pipeline()->loadFull(url(0), [&answered](const QImage &) { answered = true; });
    ASSERT_TRUE(Wait::until([&] { return answered; }));
    EXPECT_TRUE(own.views().sheetLoupe->isHidden());
    EXPECT_TRUE(own.views().sheetLoupe->pictureRect().isEmpty());
}

TEST_F(MainControllerMagnifier, SwitchingTheEditsDisplayWhileZoomedKeepsTheCentre)
{
    showSheet({1}, {640, 480});
    controller.previewWiring().showLoupe(0);
    ASSERT_TRUE(Wait::until([&] { return !controller.pipeline()->loupeImage(url(0)).isNull(); }));
    controller.loupeTools().setZoomAmount(4);
    controller.loupeTools().zoomIn({0.3, 0.4}, std::nullopt);
    // The full image must be final before the switch, so that the second wait stands for the
    // reload and the centre is read from a settled picture.
    ASSERT_TRUE(Wait::until([&] { return controller.pipeline()->fullIsFinal(url(0)); }));
    LoupeView *pane = controller.preview()->pane();
    // The centre is read back from the pane and not taken as 0.3, 0.4, because the pane may clamp
    // the spot it was asked for.
    const QPointF centre = *pane->zoomCentreFraction();

    controller.sheetMagnifier().setShowEdits(false);
    ASSERT_TRUE(Wait::until([&] { return controller.pipeline()->fullIsFinal(url(0)); })) << "loaded again";
    ASSERT_TRUE(pane->zoomed());
    EXPECT_NEAR(pane->zoomCentreFraction()->x(), centre.x(), 0.001);
    EXPECT_NEAR(pane->zoomCentreFraction()->y(), centre.y(), 0.001);
}

TEST_F(MainControllerMagnifier, AltCtrlEDuringALoupePressSwitchesTheEditsDisplay)
{
    MainController own;
    // The state is read and not assumed, so the test holds whichever way the setting starts: the
    // plain key must leave it, the chord must invert it.
    const bool before = SheetMagnifier::showEditsOn();
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, "e");
    own.grid()->onLoupeKey(&plain);
    EXPECT_EQ(SheetMagnifier::showEditsOn(), before) << "other keys belong to the menus";
    QKeyEvent chord(QEvent::KeyPress, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier, "e");
    own.grid()->onLoupeKey(&chord);
    EXPECT_EQ(SheetMagnifier::showEditsOn(), !before);
    EXPECT_EQ(own.pipeline()->showEdits(), !before);
}

// A loupe press shows a lens over the sheet where the press is; the cells beyond it stay
// in view rather than the whole sheet going blank.
TEST_F(MainControllerMagnifier, APressShowsALensAroundThePressedSpotOverTheSheet)
{
    MainController own;
    showSheet({1, 1, 1}, {640, 480});
    own.setLibrary(controller.library());
    own.window()->resize(1400, 900);
    own.window()->show();
    // This test needs a window on screen: isVisible is true only when the parents are shown too,
    // and the cell positions used below come from a laid-out grid.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(own.window()));
    own.grid()->reloadData();

    own.grid()->onLoupeBegin(1, {0.5, 0.5});
    const SheetLoupe *lens = own.views().sheetLoupe;
    ASSERT_TRUE(lens->isVisible());
    const QRect sheet = own.grid()->geometry();
    // pictureRect is relative to its cell, so it is moved by the cell's place in the viewport.
    // mapTo then carries the centre into the coordinates of the lens's parent, the ones
    // lens->geometry() uses.
    const QRectF cell = own.grid()->cell(1).pictureRect().translated(own.grid()->visualRect(1).topLeft());
    const QPoint pressed = own.grid()->viewport()->mapTo(lens->parentWidget(), cell.center().toPoint());
    EXPECT_TRUE(sheet.contains(lens->geometry()));
    // Areas are compared: for a sheet of 1200 × 800 points the lens must cover less than 480000,
    // which 600 × 600 = 360000 would meet.
    EXPECT_LT(lens->width() * lens->height(), sheet.width() * sheet.height() / 2) << "most of the sheet stays in view";
    EXPECT_TRUE(lens->geometry().contains(pressed));
    own.grid()->onLoupeEnd();
    EXPECT_FALSE(lens->isVisible());
}
