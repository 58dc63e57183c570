// The loupe as a user meets it on a real X server: a double-click in the sheet brings the
// preview window forward as the key window, the arrows move through the sheet with the
// grid following, and the way back to the grid lets every large picture go.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/PreviewWindow/PreviewStrip.h"
#include "Korvelo/PreviewWindow/PreviewToolbar.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The tests also spell this number out, in "(2 of 5)", in "(5 of 5)" and in the index 4 of the
// last photo, so change them together.
constexpr int photoCount = 5;

// Opens a sheet of five equal JPEGs in a real MainController and leaves it ready for a
// double-click. SetUp returns once the items and their facts are there, so a test can compare
// titles without waiting for them.
class PreviewDesktop : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // The setting is stored outside the fixture, so a value left behind would change how
        // stepping ends. It is cleared before the controller is built and again in TearDown.
        Defaults::standard().remove("wrapAround");
        for (int i = 1; i <= photoCount; ++i) {
            Fixtures::JpegFields fields;
            fields.size = {640, 480};
            // The number is padded to four digits, so the names run from IMG_0001.JPG to
            // IMG_0005.JPG and names[0] belongs to the photo in row 0.
            names.append(QFileInfo(Fixtures::writeJpeg(root.path(), QString("IMG_%1.JPG").arg(i, 4, 10, QChar('0')), fields))
                             .fileName());
        }
        controller = std::make_unique<MainController>();
        controller->sheetTabs().newTab();
        controller->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
        controller->sheetTabs().open({root.path()}, false, false, false, false);
        ASSERT_TRUE(Wait::until([&] { return controller->library() && controller->sheetDataSource().numberOfItems() == photoCount; }));
        // The title's pixel size comes from the facts read in the background.
        ASSERT_TRUE(Wait::until([&] {
            const QList<std::optional<PhotoInfo>> &infos = controller->library()->infos();
            return std::all_of(infos.cbegin(), infos.cend(), [](const auto &info) { return info.has_value(); });
        }));
    }
    void TearDown() override
    {
        Defaults::standard().remove("wrapAround");
        Defaults::standard().remove("shareSize");
    }

    // Needs a current photo, since the optional is read without a test; call it once the preview
    // has opened.
    QString current() const { return QFileInfo(controller->library()->photos().at(*controller->place().currentPhoto()).url()).fileName(); }

    // Stands before the controller so that it is destroyed later, and the photos stay on disk
    // while the controller lives.
    QTemporaryDir root;
    QStringList names;
    std::unique_ptr<MainController> controller;
};

} // namespace

TEST_F(PreviewDesktop, ADoubleClickedPhotoOpensInTheKeyPreviewAndTheArrowsMoveThroughTheSheet)
{
    GridView *grid = controller->grid();
    // A double-click is a click and a second press on the same photo.
    const QPoint cell = grid->visualRect(1).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    PreviewWindow *preview = controller->preview();
    // The window manager grants activation in its own time, so the active window is polled rather
    // than read once.
    ASSERT_TRUE(Wait::until([&] { return QApplication::activeWindow() == preview; })) << "the preview window is key";
    EXPECT_EQ(controller->place().mode(), MainController::Mode::loupe);
    EXPECT_EQ(current(), names[1]);
    const QString title = preview->windowTitle();
    EXPECT_TRUE(title.startsWith("Preview for " + names[1] + " (640 x 480 ")) << qPrintable(title);
    // The title counts from one: item 1 of the grid is the second of five.
    EXPECT_TRUE(title.endsWith("(2 of 5)")) << qPrintable(title);

    // From row 1, three steps lead through 2 and 3 to 4, the last row. The checks follow without a
    // wait, so the current photo, the strip and the grid's selection must have moved by the time
    // stepInPreview returns.
    for (int step = 0; step < 3; ++step)
        controller->previewWiring().stepInPreview(1);
    EXPECT_EQ(current(), names[4]);
    EXPECT_EQ(preview->strip()->current(), 4);
    EXPECT_EQ(grid->selectedItems(), QList<int>{4});
    EXPECT_TRUE(preview->windowTitle().endsWith("(5 of 5)"));

    // Switched on only here, as the steps above never go past the last row. The next one goes from
    // row 4 to row 0.
    Defaults::standard().setValue("wrapAround", true);
    controller->previewWiring().stepInPreview(1);
    EXPECT_EQ(current(), names[0]) << "next on the last row wraps to the first";
    EXPECT_EQ(grid->selectedItems(), QList<int>{0});

    const QString shown = controller->library()->photos().at(*controller->place().currentPhoto()).url();
    controller->loupeTools().zoomIn({0.5, 0.5}, std::nullopt);
    // The full picture has to be held before the preview is left, or the check that it was let go
    // would pass without anything having been loaded.
    ASSERT_TRUE(Wait::until([&] { return controller->pipeline()->fullIsFinal(shown); })) << "the full picture is held";

    controller->showGrid();
    EXPECT_TRUE(Wait::until([&] { return QApplication::activeWindow() == controller->window(); }));
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(grid->selectedItems(), QList<int>{0});
    // Stepping went through several photos, so each one in the sheet is checked for leftover
    // pictures, not just the one that was zoomed.
    for (const Photo &photo : controller->library()->photos()) {
        EXPECT_TRUE(controller->pipeline()->loupeImage(photo.url()).isNull()) << qPrintable(photo.url());
        EXPECT_FALSE(controller->pipeline()->fullIsFinal(photo.url())) << qPrintable(photo.url());
    }
}

TEST_F(PreviewDesktop, ShareFromThePreviewTellsItsOutcomeInThePreviewWindow)
{
    // Full size: the JPEGs travel as they are, from the sheet's own folder.
    Defaults::standard().setValue("shareSize", QStringLiteral("full"));
    controller->previewWiring().showLoupe(0);
    PreviewWindow *preview = controller->preview();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));

    preview->toolbar()->share()->click();
    // The photo the preview shows.
    const QString ready = "1 photo ready to share in " + root.path() + ".";
    QString flashed;
    // The flash may not exist yet or may show another text first, so the last text seen is kept
    // outside the lambda. On failure the message can then tell what was shown instead.
    EXPECT_TRUE(Wait::until([&] {
        if (preview->flashView())
            flashed = preview->flashView()->text().trimmed();
        return flashed == ready;
    })) << "the outcome shows over the photo the user looks at, not: " << qPrintable(flashed);
    EXPECT_FALSE(controller->windowMessages().banner().shown) << "not in the main window's banner, behind the preview";
}
