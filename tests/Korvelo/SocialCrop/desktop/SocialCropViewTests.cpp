/*
 * Opens the crop sheet over a real window and works it with mouse, wheel and keyboard, then reads
 * the outcome from the model, the labels and the confirm callback. The fixture's open() writes the
 * photos, builds the model and presents the sheet; the callback fills a record that the last tests
 * read. Tests that look at the frame must first wait for the current picture, which loads in the
 * background. The saved sizes live in the process-wide settings and are set before, and removed
 * after, each test.
 */
#include "Korvelo/SocialCrop/SocialCropView.h"

#include "Korvelo/Common/Windows/Sheet.h"
#include "Korvelo/SocialCrop/CropGeometry.h"
#include "Korvelo/SocialCrop/CropStripRow.h"
#include "Korvelo/SocialCrop/SocialCropEditor.h"
#include "Korvelo/SocialCrop/SocialCropModel.h"
#include "Korvelo/SocialCrop/SocialCropStrip.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Named.h"
#include "tests/support/Wait.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

const SocialSize square{QStringLiteral("Square"), 1080, 1080};
const SocialSize feed{QStringLiteral("Feed"), 1080, 1350};

// What the confirm callback received. The call count also shows that cancelling does not reach it.
struct Confirmed
{
    int calls = 0;
    // True when the dialog was already hidden or destroyed at the moment of the call.
    bool sheetGoneFirst = false;
    SocialSize size;
    QList<FramePlacement> placements;
};

class SocialCropSheet : public testing::Test
{
protected:
    void SetUp() override
    {
        // With no last pick stored, the sheet opens with the first saved size, Square. The drag
        // and confirm tests count on that.
        SocialSize::setSaved({square, feed});
        Defaults::standard().remove(QStringLiteral("socialSizeLast"));
        parent.resize(1100, 900);
        parent.show();
    }
    void TearDown() override
    {
        // Loading has to end before the temporary folder and the fixture go away.
        QThreadPool::globalInstance()->waitForDone();
        Defaults::standard().remove(SocialSize::defaultsKey);
        Defaults::standard().remove(QStringLiteral("socialSizeLast"));
    }

    // `count` landscape photos of 1500 × 1000 pixels.
    SocialCropView *open(int count)
    {
        QList<Photo> photos;
        for (int i = 0; i < count; ++i) {
            const QString path = folder.filePath(QStringLiteral("IMG_%1.jpg").arg(i));
            QImage image(1500, 1000, QImage::Format_RGB32);
            image.fill(QColor(40 * i, 90, 120));
            image.save(path, "JPEG");
            photos.append(Photo(path));
        }
        // Shared, because the builder below keeps its own copy of the pointer and hands it on to
        // the view.
        auto model = std::make_shared<SocialCropModel>(photos, std::nullopt);
        // The builder stores the view for the tests and passes the closing function on to it. The
        // sheet member is set only once present() returns, which is early enough because the
        // callback reads it later, when the user confirms.
        sheet = Sheet::present(&parent, QStringLiteral("Check the Crop"), QSize(980, 760), false,
                               [&, model](Sheet::Close close) {
                                   view = new SocialCropView(model, QStringLiteral("Share"), std::move(close),
                                                             [this](const SocialSize &size,
                                                                    const QList<FramePlacement> &placements) {
                                                                 confirmed.calls++;
                                                                 confirmed.sheetGoneFirst = !sheet || !sheet->isVisible();
                                                                 confirmed.size = size;
                                                                 confirmed.placements = placements;
                                                             });
                                   return view;
                               });
        // Mouse positions and the editor's size mean something only once the window is on screen.
        // This is an EXPECT because an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
        return view;
    }

    void waitForPicture() const
    {
        ASSERT_TRUE(Wait::until([&] { return view->model().picture(view->model().current()).has_value(); }));
    }

    // The frame as the editor draws it now.
    QRectF frameOnScreen() const
    {
        // Works the frame out again from the editor's size, the picture's size, the chosen crop
        // size and the placement. The picture is read without a check, so call waitForPicture()
        // first.
        const SocialCropModel &m = view->model();
        const QSizeF picture = m.picture(m.current())->size();
        return CropGeometry::frameOnScreen(CropGeometry::shown(view->editor().size(), picture), picture, m.size(),
                                           m.placement());
    }

    QWidget parent;
    QTemporaryDir folder;
    // Turns null by itself when the dialog is destroyed, which the cancel test waits for.
    QPointer<QDialog> sheet;
    // A plain pointer into the sheet, not to be used once the sheet has closed.
    SocialCropView *view = nullptr;
    Confirmed confirmed;
};

TEST_F(SocialCropSheet, ThreePhotosShowTheCountTheCounterAndTheSteps)
{
    open(3);
    EXPECT_EQ(sheet->size(), QSize(980, 760));
    EXPECT_TRUE(named<QPushButton>(view, QStringLiteral("Share 3 Photos")));
    auto *counter = named<QLabel>(view, QStringLiteral("Photo number"));
    auto *back = named<QToolButton>(view, QStringLiteral("Previous photo"));
    auto *forward = named<QToolButton>(view, QStringLiteral("Next photo"));
    EXPECT_EQ(counter->text(), "1 of 3");
    EXPECT_FALSE(back->isEnabled());
    EXPECT_EQ(back->shortcut(), QKeySequence(Qt::Key_Left));
    EXPECT_EQ(forward->shortcut(), QKeySequence(Qt::Key_Right));
    // Two steps lead from the first photo to the third, where the forward button has to switch
    // off.
    QTest::mouseClick(forward, Qt::LeftButton);
    QTest::mouseClick(forward, Qt::LeftButton);
    EXPECT_EQ(counter->text(), "3 of 3");
    EXPECT_FALSE(forward->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(view->model().current(), 1);
    EXPECT_TRUE(named<QPushButton>(view, QStringLiteral("Use for All")));
    EXPECT_TRUE(view->strip());
}

TEST_F(SocialCropSheet, OnePhotoHasNoStripNoStepsAndAPlainVerb)
{
    open(1);
    EXPECT_TRUE(named<QPushButton>(view, QStringLiteral("Share")));
    EXPECT_FALSE(view->strip());
    // The lookup gives null when no widget has the name, so these lines check that the controls do
    // not exist, not merely that they are hidden.
    EXPECT_FALSE(named<QWidget>(view, QStringLiteral("Use for All")));
    EXPECT_FALSE(named<QWidget>(view, QStringLiteral("Photo number")));
    EXPECT_FALSE(named<QWidget>(view, QStringLiteral("Next photo")));
}

TEST_F(SocialCropSheet, ADragMovesTheFramePointForPointAndStopsAtTheEdge)
{
    open(2);
    waitForPicture();
    SocialCropEditor &editor = view->editor();
    const QRectF before = frameOnScreen();
    const QPoint start = before.center().toPoint();
    QTest::mousePress(&editor, Qt::LeftButton, {}, start);
    // The photo is 3:2 and the crop square, so at the starting zoom the frame has room sideways
    // but none up or down. Of the move by 30 and 25 only the 30 shows.
    QTest::mouseMove(&editor, start + QPoint(30, 25));
    EXPECT_NEAR(frameOnScreen().x(), before.x() + 30, 1e-6) << "sideways point for point";
    EXPECT_NEAR(frameOnScreen().y(), before.y(), 1e-6) << "a square frame fills the height of a landscape photo";
    // Far past the edge: the horizontal placement is held at 1, its right end.
    QTest::mouseMove(&editor, start + QPoint(2000, 0));
    EXPECT_EQ(view->model().placement().x, 1.0);
    // The move counts from where the button was pressed, not from the last position. Ten points
    // left of the start gives the starting frame less 10, and the overshoot of 2000 leaves no
    // trace.
    QTest::mouseMove(&editor, start + QPoint(-10, 0));
    EXPECT_NEAR(frameOnScreen().x(), before.x() - 10, 1e-6) << "back from the edge within the same drag";
    QTest::mouseRelease(&editor, Qt::LeftButton, {}, start + QPoint(-10, 0));
}

TEST_F(SocialCropSheet, TheWheelZoomsByTwoHundredthsANotchOrTenTouchpadPixels)
{
    open(2);
    waitForPicture();
    SocialCropEditor &editor = view->editor();
    const QPointF at = editor.rect().center();
    // An angle of 120 is one notch of a wheel, with no pixel distance given: zoom goes from 1 to
    // 1.02.
    QWheelEvent notch(at, editor.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&editor, &notch);
    EXPECT_NEAR(view->model().placement().zoom, 1.02, 1e-12);
    // When a pixel distance is given, it decides and the angle is ignored. Ten pixels add 0.02,
    // whereas an angle of 80 counted as part of a notch would add about 0.013.
    QWheelEvent touchpad(at, editor.mapToGlobal(at), QPoint(0, 10), QPoint(0, 80), Qt::NoButton, Qt::NoModifier,
                         Qt::ScrollUpdate, false);
    QApplication::sendEvent(&editor, &touchpad);
    EXPECT_NEAR(view->model().placement().zoom, 1.04, 1e-12);
    // The slider holds the zoom in hundredths, so 1.04 reads as 104.
    EXPECT_EQ(named<QSlider>(view, QStringLiteral("Zoom"))->value(), 104);
}

TEST_F(SocialCropSheet, UseForAllThenCentreResetsOnlyTheCurrentPhoto)
{
    open(3);
    // 250 on the slider is a zoom of 2.5. Use for All copies it to the three photos, and Centre
    // then resets the second one alone.
    named<QSlider>(view, QStringLiteral("Zoom"))->setValue(250);
    QTest::mouseClick(named<QPushButton>(view, QStringLiteral("Use for All")), Qt::LeftButton);
    QTest::mouseClick(named<QToolButton>(view, QStringLiteral("Next photo")), Qt::LeftButton);
    QTest::mouseClick(named<QPushButton>(view, QStringLiteral("Centre")), Qt::LeftButton);
    const FramePlacement zoomed{0.5, 0.5, 2.5};
    EXPECT_EQ(view->model().placements(), (QList<FramePlacement>{zoomed, FramePlacement::centre(), zoomed}));
}

TEST_F(SocialCropSheet, AClickOnAStripCellMakesItCurrent)
{
    open(12);
    SocialCropStrip &strip = *view->strip();
    const QRect cell = strip.row().cell(7);
    // Scrolls the strip until the cell starts 20 pixels from the left edge, so that the click
    // lands on a visible part of the row.
    strip.horizontalScrollBar()->setValue(cell.left() - 20);
    QTest::mouseClick(&strip.row(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(view->model().current(), 7);
    // Cells count from 0 and the label from 1.
    EXPECT_EQ(named<QLabel>(view, QStringLiteral("Photo number"))->text(), "8 of 12");
    // The strip then moves the chosen cell to the centre. The test waits for the final position
    // instead of expecting it at once.
    ASSERT_TRUE(Wait::until([&] { return strip.horizontalScrollBar()->value() == strip.centringOffset(); }));
}

TEST_F(SocialCropSheet, ConfirmingEndsTheSheetThenHandsOverTheSizeAndEveryPlacement)
{
    open(3);
    named<QSlider>(view, QStringLiteral("Zoom"))->setValue(200);
    // Return confirms from the keyboard, without a click on the button.
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(confirmed.calls, 1);
    EXPECT_TRUE(confirmed.sheetGoneFirst);
    EXPECT_EQ(confirmed.size, square);
    // Only the current photo was zoomed, but the callback gets one placement per photo, in the
    // order of the photos.
    EXPECT_EQ(confirmed.placements,
              (QList<FramePlacement>{{0.5, 0.5, 2}, FramePlacement::centre(), FramePlacement::centre()}));
}

TEST_F(SocialCropSheet, CancelOnlyEndsTheSheet)
{
    open(3);
    QTest::keyClick(view, Qt::Key_Escape);
    // Waits for the dialog to be destroyed, not just hidden, so a callback made while closing
    // would have been counted by then.
    ASSERT_TRUE(Wait::until([&] { return !sheet; }));
    EXPECT_EQ(confirmed.calls, 0);
}

} // namespace
