// The reference photo as a user meets it on a real X server: V and G put the current photo
// beside itself as the reference, lock scrolling repeats zooms and pans on the reference
// pane, zooming out of the reference fits both panes, and a rescan keeps the same file.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/ReferencePhoto.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/Shell/EventMonitors.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The names run from IMG_0001.JPG to IMG_0004.JPG. The test relies on IMG_0004.JPG being the last,
// at index 3.
constexpr int referencePhotoCount = 4;
// Each of these is removed both before and after a test, so a layout or zoom saved by one run
// cannot decide the next. A setting that a new test changes belongs in this list.
const QStringList settings = {"previewLayout", "lockScrolling", "zoomAmount", "cullModeDefault"};

// Compares two points given as fractions of the picture. They must differ by less than 0.01 on
// both axes: 0.300 and 0.305 are near, 0.30 and 0.32 are not. An unset point is near nothing, so
// two panes without a zoom centre do not count as agreeing.
bool near(std::optional<QPointF> a, std::optional<QPointF> b)
{
    return a && b && std::abs(a->x() - b->x()) < 0.01 && std::abs(a->y() - b->y()) < 0.01;
}

// Builds the controller and its event monitors over four JPEGs, so that keys typed at the focused
// widget act as they do in the running program.
class ReferenceDesktop : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const QString &key : settings)
            Defaults::standard().remove(key);
        // Set before the controller exists, so that it starts out with this value.
        Defaults::standard().setValue("cullModeDefault", "single");
        for (int i = 1; i <= referencePhotoCount; ++i) {
            Fixtures::JpegFields fields;
            fields.size = {640, 480};
            Fixtures::writeJpeg(root.path(), QString("IMG_%1.JPG").arg(i, 4, 10, QChar('0')), fields);
        }
        controller = std::make_unique<MainController>();
        // Holds on to the controller by reference. The member is declared after the controller's,
        // so the monitors are destroyed first.
        monitors = std::make_unique<EventMonitors>(*controller, true);
        controller->sheetTabs().newTab();
        controller->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
        controller->sheetTabs().open({root.path()}, false, false, false, false);
        ASSERT_TRUE(Wait::until([&] { return controller->library() && controller->sheetDataSource().numberOfItems() == referencePhotoCount; }));
    }
    void TearDown() override
    {
        for (const QString &key : settings)
            Defaults::standard().remove(key);
    }

    // Resolves the index against the photos as they are now, because a rescan can change what an
    // index means. No reference gives an empty string.
    QString referenceFile()
    {
        const std::optional<int> photo = controller->reference().referencePhoto();
        return photo ? QFileInfo(controller->library()->photos().at(*photo).url()).fileName() : QString();
    }
    void type(Qt::Key key)
    {
        // A key press goes to the widget with the focus, as the desktop would send it; the preview
        // window takes it when no widget has the focus.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : controller->preview();
        QTest::keyClick(target, key);
    }

    QTemporaryDir root;
    std::unique_ptr<MainController> controller;
    std::unique_ptr<EventMonitors> monitors;
};

} // namespace

TEST_F(ReferenceDesktop, VThenGMirrorsZoomsOntoTheReferenceAndARescanKeepsItsFile)
{
    // Opens index 2, IMG_0003.JPG, and the step after V moves on to IMG_0004.JPG. G must therefore
    // take the photo current when it is pressed, not the one the preview was opened on.
    controller->previewWiring().showLoupe(2);
    PreviewWindow *preview = controller->preview();
    ASSERT_TRUE(Wait::until([&] { return QApplication::activeWindow() == preview; }));
    LoupeView *pane = preview->pane();
    LoupeView *reference = preview->reference();

    type(Qt::Key_V);
    ASSERT_EQ(preview->layout(), PreviewLayout::Portraits);
    controller->previewWiring().stepInPreview(1);
    type(Qt::Key_G);
    EXPECT_EQ(referenceFile(), "IMG_0004.JPG") << "G takes the current photo";
    EXPECT_EQ(reference->nameField()->text(), "IMG_0004.JPG    Reference");
    EXPECT_TRUE(reference->isVisible());

    // The reference is zoomed to the same fraction as the main pane, and follows its pans.
    preview->side()->lockScrolling()->setChecked(true);
    const QString shown = controller->library()->photos().at(*controller->place().currentPhoto()).url();
    // Zooming waits until the main pane's picture has loaded.
    ASSERT_TRUE(Wait::until([&] { return !controller->pipeline()->loupeImage(shown).isNull(); }));
    controller->loupeTools().setZoomAmount(4);
    controller->loupeTools().zoomIn({0.3, 0.4}, std::nullopt);
    ASSERT_TRUE(pane->zoomed());
    // The reference zooms later than the main pane, so it is polled where the main pane is checked
    // at once.
    ASSERT_TRUE(Wait::until([&] { return reference->zoomed(); })) << "the reference's full image loads";
    EXPECT_TRUE(near(reference->zoomCentreFraction(), pane->zoomCentreFraction()));

    const QPoint middle = controller->preview()->pane()->rect().center();
    QTest::mousePress(pane, Qt::LeftButton, {}, middle);
    // A drag of 60 by 40 pixels with the button held pans the main pane. The wait below ends when
    // the centre has left 0.3, 0.4 by at least 0.01 on either axis.
    QTest::mouseMove(pane, middle + QPoint(60, 40));
    QTest::mouseRelease(pane, Qt::LeftButton, {}, middle + QPoint(60, 40));
    ASSERT_TRUE(Wait::until([&] { return !near(pane->zoomCentreFraction(), QPointF(0.3, 0.4)); })) << "the drag panned";
    EXPECT_TRUE(near(reference->zoomCentreFraction(), pane->zoomCentreFraction()));

    // A click on the zoomed reference zooms out of both.
    QTest::mouseClick(reference, Qt::LeftButton, {}, reference->rect().center());
    EXPECT_FALSE(reference->zoomed());
    EXPECT_FALSE(pane->zoomed());

    // A file that comes first moves every index; the reference stays on its file.
    const int before = *controller->reference().referencePhoto();
    // The name sorts before IMG_0001.JPG, so IMG_0004.JPG moves from index 3 to 4. A reference
    // kept as a bare index would now point at IMG_0003.JPG.
    Fixtures::writeJpeg(root.path(), "IMG_0000.JPG");
    controller->sheetTabs().rescan(std::nullopt);
    // The rescan finishes in the background, and the number of items is the sign that it has.
    ASSERT_TRUE(Wait::until([&] { return controller->sheetDataSource().numberOfItems() == referencePhotoCount + 1; }));
    EXPECT_EQ(referenceFile(), "IMG_0004.JPG");
    EXPECT_NE(*controller->reference().referencePhoto(), before) << "the rescan moved the indices";

    QFile::remove(QDir(root.path()).filePath("IMG_0004.JPG"));
    controller->sheetTabs().rescan(std::nullopt);
    // Five files less the deleted one brings the count back to four.
    ASSERT_TRUE(Wait::until([&] { return controller->sheetDataSource().numberOfItems() == referencePhotoCount; }));
    EXPECT_FALSE(controller->reference().referencePhoto()) << "a file gone from the sheet is no reference";
}
