// A 360-degree recording as a user opens it: chosen in the sheet and double-clicked, it shows
// in the program's own preview window in the 360-degree viewer, drawn by OpenGL, looking
// through the front lens.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/Loupe/PanoViewer.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "tests/support/DualFisheyeRecording.h"
#include "tests/support/MovieBoxes.h"
#include "tests/support/TestVideos.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QOpenGLWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using DualFisheyeRecording::Hue;

// A RICOH THETA clip of a red equirectangular panorama, known as 360 degrees only by the
// camera's own box that the facts read in the background find.
QString thetaClip(const QTemporaryDir &dir)
{
    const QString path = dir.filePath("R0010012.MP4");
    // Two seconds at five frames a second make ten frames, quick to encode. The 512 by 256 size
    // has the two-to-one shape of an equirectangular picture.
    TestVideos::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=512x256:r=5:d=2", "-c:v", "libx264", "-preset", "ultrafast",
                        "-pix_fmt", "yuv420p", path});
    // Has to follow the encoding, since the box is added to the finished file.
    MovieBoxes::addUserData(path, "RMKN", QByteArray(16, 'r'));
    return path;
}

} // namespace

// Runs both kinds of recording through one window, one after the other. The sheet must have read
// its facts before the first double-click, and the viewer must be gone before the next row starts,
// or the second row could pass on the first one's viewer.
TEST(Preview360Desktop, ARecordingOpenedFromTheSheetShowsInThe360DegreeViewer)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    struct Row
    {
        const char *name;
        QString path;
    };
    // Both recordings must show red straight ahead, because the loop checks the same hue for each.
    // A new row also changes the count of two awaited below.
    const Row rows[] = {
        {"an Insta360 recording, 360 degrees by its kind", DualFisheyeRecording::write(root, "VID_20240512_101500_00_021", "Other", false)},
        {"a THETA clip, 360 degrees by its facts", thetaClip(root)},
    };

    MainController controller;
    controller.sheetTabs().newTab();
    controller.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
    controller.sheetTabs().open({root.path()}, false, false, false, false);
    ASSERT_TRUE(Wait::until([&] { return controller.library() && controller.sheetDataSource().numberOfItems() == 2; }));
    // The THETA clip is not known as a panorama until its facts are in, so opening it earlier
    // would test something else.
    ASSERT_TRUE(Wait::until([&] {
        const QList<std::optional<PhotoInfo>> &infos = controller.library()->infos();
        return std::all_of(infos.cbegin(), infos.cend(), [](const auto &info) { return info.has_value(); });
    }));

    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QList<Photo> &photos = controller.library()->photos();
        // Looked up by file name, so the rows need not be in the sheet's order. The index found
        // then serves as the grid's item number.
        const auto found = std::find_if(photos.cbegin(), photos.cend(), [&](const Photo &photo) {
            return QFileInfo(photo.url()).fileName() == QFileInfo(row.path).fileName();
        });
        ASSERT_NE(found, photos.cend());
        GridView *grid = controller.grid();
        const QPoint cell = grid->visualRect(int(found - photos.cbegin())).center();
        // Mouse events go to the viewport, the widget inside the scroll area that receives them
        // and whose coordinates the cell's position is in.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);

        PreviewWindow *preview = controller.preview();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
        // The cast gives null both while there is no viewer and when the viewer is of another
        // type, so the wait ends only on a PanoViewer.
        ASSERT_TRUE(Wait::until([&] { return qobject_cast<PanoViewer *>(preview->pane()->pano()) != nullptr; }))
            << "the preview hosts the 360-degree viewer";
        auto *viewer = qobject_cast<PanoViewer *>(preview->pane()->pano());
        EXPECT_TRUE(viewer->isVisibleTo(preview));
        auto *canvas = viewer->findChild<QOpenGLWidget *>();
        ASSERT_TRUE(canvas);
        // The rate is tested first, so the framebuffer is not grabbed until the viewer has one.
        // The point 0.5, 0.5 is the middle of the canvas, where the view ahead is drawn. Each poll
        // grabs a new frame, since the first ones may come before the picture.
        EXPECT_TRUE(Wait::until([&] {
            return viewer->rate().has_value() && DualFisheyeRecording::hueAt(canvas->grabFramebuffer(), {0.5, 0.5}) == Hue::red;
        })) << "drawn, looking ahead; status: " << qPrintable(viewer->status());

        controller.showGrid();
        EXPECT_EQ(preview->pane()->pano(), nullptr) << "leaving the preview lets the viewer go";
    }
}
