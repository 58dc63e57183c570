/*
 * Checks the zoom of the loupe pane: which amount a step lands on, what reaches the settings, and
 * which spot stays centred when the photo changes. A test that needs a picture writes JPEGs with
 * writePhotos, opens one with showAt and then fixes its room with setPictureArea, because the fit
 * scale depends on both the shown picture and the pane's size. The zoom tools are called directly,
 * and results are read back from the tools, the pane and the stored defaults.
 */
#include "tests/Korvelo/MainWindow/LoupeToolsFixture.h"

#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Wait.h"

#include <QCheckBox>
#include <QLabel>

namespace {

const QStringList zoomKeys = {"zoomAmount", "keepZoom", "lockScrolling", "followFace"};

// Photos stored 400 × 300; a quarter-turned one shows 300 wide.
class MainControllerLoupeZoom : public LoupeToolsTest
{
protected:
    void SetUp() override
    {
        // The keys go after the base set-up and before the test body, so a value left in the
        // settings can't decide the starting zoom.
        LoupeToolsTest::SetUp();
        for (const QString &key : zoomKeys)
            Defaults::standard().remove(key);
        // Without a window on screen the pane counts two pixels a point.
        controller.setQuiet(true);
    }
    void TearDown() override
    {
        for (const QString &key : zoomKeys)
            Defaults::standard().remove(key);
        LoupeToolsTest::TearDown();
    }

    void writePhotos(const QList<int> &orientations)
    {
        for (int index = 0; index < orientations.size(); ++index) {
            Fixtures::JpegFields fields;
            fields.size = {400, 300};
            fields.orientation = orientations[index];
            Fixtures::writeJpeg(folder(), QStringLiteral("IMG_%1.JPG").arg(index, 3, 10, QLatin1Char('0')), fields);
        }
        showSheet(QList<int>(orientations.size(), 1));
    }

    LoupeView *pane() { return controller.preview()->pane(); }

    // Shows a position and waits until its loupe picture is in the pane.
    void showAt(int position)
    {
        if (controller.place().mode() == MainController::Mode::loupe)
            controller.previewWiring().jumpInPreview(position);
        else
            controller.previewWiring().showLoupe(position);
        // Stage and URL are both compared: the pane may still hold the full picture of the
        // previous photo, and `full` alone could then end the wait too early.
        ASSERT_TRUE(Wait::until([&] { return pane()->shown() == LoupeView::Shown::full && pane()->shownURL() == url(position); }));
    }

    // Sizes the pane so that its picture area is `area` points.
    void setPictureArea(QSizeF area)
    {
        // The points the pane keeps around the picture are measured at 400 × 400 and added to the
        // wanted area. Were the picture area 380 × 360 there, the margin would be 20 × 40, and an
        // area of 100 × 70 would need a pane of 120 × 110.
        pane()->resize(400, 400);
        const QSizeF margin = QSizeF(pane()->size()) - pane()->pictureArea().size();
        pane()->resize((area + margin).toSize());
        ASSERT_EQ(pane()->pictureArea().size(), area);
    }
};

} // namespace

// Fit is the smaller ratio of area pixels to picture pixels. The first portrait has 1000 × 400
// pixels for a 300 × 400 picture: min(3.33, 1) = 1, where the unturned 400 × 300 would give 1.33.
// A step goes strictly past the fit, so from 1 it leads to 2 or 0.75.
TEST_F(MainControllerLoupeZoom, StepsFromFitLandJustBeyondTheFitScaleOfThePictureAsShown)
{
    struct Case
    {
        const char *name;
        int orientation;
        QSizeF area;      // points; two pixels a point
        double fit;
        double stepIn;
        double stepOut;
    };
    // The portrait is 300 pixels wide as shown, whatever the sensor's 400.
    const QList<Case> cases = {
        {"portrait at 1", 6, {500, 200}, 1.0, 2, 0.75},
        {"portrait at 0.5", 6, {500, 100}, 0.5, 0.75, 0.25},
        {"landscape at 0.5", 1, {100, 500}, 0.5, 0.75, 0.25},
        {"landscape at 1", 1, {200, 500}, 1.0, 2, 0.75},
    };
    QList<int> orientations;
    for (const Case &c : cases)
        orientations.append(c.orientation);
    writePhotos(orientations);
    for (int index = 0; index < cases.size(); ++index) {
        const Case &c = cases[index];
        showAt(index);
        setPictureArea(c.area);
        ASSERT_TRUE(controller.loupeTools().fitScale().has_value()) << c.name;
        EXPECT_DOUBLE_EQ(*controller.loupeTools().fitScale(), c.fit) << c.name;
        controller.previewWiring().refreshPreviewChrome();
        EXPECT_EQ(pane()->zoomLabel()->text(), QStringLiteral("Fit (%1%)").arg(c.fit * 100)) << c.name;

        controller.loupeTools().zoomStep(1, std::nullopt);
        EXPECT_EQ(controller.loupeTools().zoomAmount(), c.stepIn) << c.name;
        EXPECT_TRUE(pane()->zoomed()) << c.name;
        // Back to fit first, since the step out must start from the fit scale and not from the
        // amount just reached.
        controller.loupeTools().zoomToFit();
        controller.loupeTools().zoomStep(-1, std::nullopt);
        EXPECT_EQ(controller.loupeTools().zoomAmount(), c.stepOut) << c.name;
        controller.loupeTools().zoomToFit();
    }
}

// Stepping starts at the fit of 0.5 and not at the chosen 3. That 3 is set aside while steps
// overwrite the amount, and zoomToFit puts it back and empties amountBeforeSteps.
TEST_F(MainControllerLoupeZoom, ThreeStepsInAndBackToFitRestoreTheAmount)
{
    writePhotos({1});
    showAt(0);
    setPictureArea({100, 500}); // fit 0.5
    controller.loupeTools().setZoomAmount(3);
    controller.loupeTools().zoomStep(1, std::nullopt);
    controller.loupeTools().zoomStep(1, std::nullopt);
    controller.loupeTools().zoomStep(1, std::nullopt);
    EXPECT_EQ(controller.loupeTools().zoomAmount(), 2) << "0.75, 1, 2";
    EXPECT_EQ(Defaults::standard().doubleValue("zoomAmount"), 2.0);
    controller.loupeTools().zoomToFit();
    EXPECT_FALSE(pane()->zoomed());
    EXPECT_EQ(controller.loupeTools().zoomAmount(), 3);
    EXPECT_FALSE(controller.loupeTools().amountBeforeSteps());
}

TEST_F(MainControllerLoupeZoom, StepsWhileZoomedMoveAlongTheLadderAndStopAtItsEnds)
{
    writePhotos({1});
    showAt(0);
    setPictureArea({100, 500});
    struct Case
    {
        double from;
        int step;
        double to;
    };
    // 1.5 lies between two rungs and moves to the neighbour on either side; had presetZoom rounded
    // it to 1, the step out would give 0.75. At 8 and 0.25 a further step outward changes nothing.
    const QList<Case> cases = {{1.5, 1, 2}, {1.5, -1, 1}, {8, 1, 8}, {0.25, -1, 0.25}, {0.5, 1, 0.75}};
    for (const Case &c : cases) {
        controller.loupeTools().presetZoom(c.from);
        ASSERT_TRUE(pane()->zoomed());
        controller.loupeTools().zoomStep(c.step, std::nullopt);
        EXPECT_EQ(controller.loupeTools().zoomAmount(), c.to) << c.from << " step " << c.step;
        controller.loupeTools().zoomToFit();
    }
}

TEST_F(MainControllerLoupeZoom, AStoredAmountOffTheLadderStartsAtOne)
{
    for (const auto &[stored, amount] : QList<std::pair<double, double>>{{1.5, 1}, {4, 4}, {0.25, 0.25}}) {
        Defaults::standard().setValue("zoomAmount", stored);
        EXPECT_EQ(LoupeTools::storedZoomAmount(), amount) << stored;
    }
}

TEST_F(MainControllerLoupeZoom, KeepZoomCarriesTheImageFractionToTheNextPhoto)
{
    writePhotos({1, 1, 1});
    showAt(0);
    // Zoomed at 2 the picture overfills the area both ways, so the spot is not clamped.
    setPictureArea({100, 70});
    // The area is 200 × 140 pixels and the zoomed picture 800 × 600, so the centre can lie from
    // 0.125 to 0.875 across and from about 0.117 to 0.883 down. The spot is inside both ranges.
    const QPointF spot(0.3, 0.6);
    controller.loupeTools().presetZoom(2);
    controller.loupeTools().zoomIn(spot, std::nullopt);
    ASSERT_TRUE(pane()->zoomCentreFraction());

    controller.preview()->side()->keepZoom()->setChecked(true);
    controller.loupeTools().lockToggled();
    EXPECT_EQ(Defaults::standard().boolValue("keepZoom"), true);
    showAt(1);
    ASSERT_TRUE(Wait::until([&] { return pane()->zoomed(); }));
    const std::optional<QPointF> kept = pane()->zoomCentreFraction();
    ASSERT_TRUE(kept);
    EXPECT_NEAR(kept->x(), spot.x(), 0.01);
    EXPECT_NEAR(kept->y(), spot.y(), 0.01);
    EXPECT_NEAR(controller.loupeTools().lastZoomSpots().value(url(0)).x(), spot.x(), 0.01) << "the spot left is remembered";

    controller.preview()->side()->keepZoom()->setChecked(false);
    controller.loupeTools().lockToggled();
    showAt(2);
    EXPECT_FALSE(pane()->zoomed()) << "without keep zoom the next photo shows at fit";
}
