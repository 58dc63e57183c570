/*
 * Runs the whole preview window on a real desktop, since exposure, activation and full screen
 * depend on the window system. Most geometry cases use a size of 1404 by 940 and check how
 * toolbar, strip, divider, side panel, progress and the two photo panes share it. Others follow
 * state through the Defaults store: layout, strip width, hidden panels and window frame. The
 * bare-mode cases check who put the window on the full screen, because that decides whether
 * leaving bare mode takes it off again.
 */
#include "Korvelo/PreviewWindow/PreviewWindow.h"

#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/ReferencePhoto.h"
#include "Korvelo/PreviewWindow/PreviewBody.h"
#include "Korvelo/PreviewWindow/PreviewProgress.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewStrip.h"
#include "Korvelo/PreviewWindow/PreviewToolbar.h"
#include "Korvelo/PreviewWindow/StripDivider.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Counts the window's moves onto and off the full screen.
class FullScreenToggles : public QObject
{
public:
    explicit FullScreenToggles(QWidget *window) { window->installEventFilter(this); }
    int count = 0;

protected:
    // State changes also arrive for minimising or maximising, so the old and the new full-screen
    // bits are compared and only a flip is counted. When the event comes, windowState already
    // gives the new state. Returning false lets the window handle the event as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange) {
            const auto *change = static_cast<QWindowStateChangeEvent *>(event);
            const bool was = change->oldState() & Qt::WindowFullScreen;
            count += was != bool(static_cast<QWidget *>(watched)->windowState() & Qt::WindowFullScreen);
        }
        return false;
    }
};

struct PreviewWindowTest : testing::Test
{
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }

    static void clear()
    {
        // The two fold keys belong to sections 0 and 2, which the short-window case folds.
        for (const char *key : {"previewLayout", "previewFullView", "previewStripWidth", "KorveloPreview",
                                "previewPanelFolded.Info", "previewPanelFolded.Zoom"})
            Defaults::standard().remove(QString::fromUtf8(key));
    }
};

// Made from fractions on purpose: QColor keeps 16 bits a channel, so the nearest 8-bit grey, 23,
// would not compare equal to it.
const QColor windowGrey = QColor::fromRgbF(0.09f, 0.09f, 0.09f);

} // namespace

TEST_F(PreviewWindowTest, PortraitsSplitThePhotoAreaIntoTwoPanesTwoApart)
{
    PreviewWindow window;
    window.resize(1404, 940);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.setLayout(PreviewLayout::Portraits);
    // Strip 150 + 1, side panel 250 + 1: the photos get 1002 points.
    const QRect reference = window.reference()->geometry();
    const QRect current = window.pane()->geometry();
    // The 1002 points hold two panes of 500 with 2 between, so the second starts at 151 + 500 + 2
    // = 653. The toolbar takes 34 from the height and the progress 16.
    EXPECT_EQ(reference, QRect(151, 34, 500, 940 - 34 - 16));
    EXPECT_EQ(current, QRect(653, 34, 500, 940 - 34 - 16));
    EXPECT_EQ(window.progress()->geometry(), QRect(151, 940 - 16, 1002, 16));
    EXPECT_EQ(window.toolbar()->layoutControl()->selectedSegment(), 1);
    EXPECT_EQ(Defaults::standard().integerValue(QStringLiteral("previewLayout")), 1);
    // The reference loupe has no zoom control of its own.
    EXPECT_TRUE(window.reference()->isReference());
    EXPECT_TRUE(window.reference()->zoomControl()->isHidden());
    EXPECT_FALSE(window.pane()->zoomControl()->isHidden());

    window.setLayout(PreviewLayout::Landscapes);
    // Stacked, the height of 890 is shared the same way: (890 - 2) / 2 = 444 each, the second one
    // 446 further down.
    EXPECT_EQ(window.reference()->geometry(), QRect(151, 34, 1002, 444));
    EXPECT_EQ(window.pane()->geometry(), QRect(151, 34 + 446, 1002, 444));
    window.setLayout(PreviewLayout::Single);
    EXPECT_TRUE(window.reference()->isHidden());
    EXPECT_EQ(window.pane()->geometry(), QRect(151, 34, 1002, 890));
}

TEST_F(PreviewWindowTest, ALayoutAlreadyInForceFlashesNothing)
{
    Defaults::standard().setValue(QStringLiteral("previewLayout"), qint64(2));
    PreviewWindow window;
    EXPECT_EQ(window.layout(), PreviewLayout::Landscapes);
    // Asks for the layout that was just read from the store, so nothing changes and no message
    // appears. The step to Portraits below shows that a real change does flash.
    window.setLayout(PreviewLayout::Landscapes);
    EXPECT_FALSE(window.flashView());
    window.setLayout(PreviewLayout::Portraits);
    ASSERT_TRUE(window.flashView());
    EXPECT_EQ(window.flashView()->text(), QStringLiteral("Portraits: two side by side  \u00B7  O for one photo"));
}

TEST_F(PreviewWindowTest, AStoredLayoutOutsideTheThreeReadsAsSingle)
{
    // 7 and -1 are outside 0 to 2. The text "1" would be Portraits as a number, but text is not
    // converted.
    for (const QVariant &stored : {QVariant(qint64(7)), QVariant(QStringLiteral("1")), QVariant(-1)}) {
        Defaults::standard().setValue(QStringLiteral("previewLayout"), stored);
        PreviewWindow window;
        EXPECT_EQ(window.layout(), PreviewLayout::Single) << stored.toString().toStdString();
    }
}

TEST_F(PreviewWindowTest, StripWidthsAreKeptInRangeAndDragsRoundToWholePoints)
{
    // Numbers are held between 120 and 300. Zero counts as not set and gives the standard 150, not
    // the minimum of 120; text is ignored, even "200"; a whole number such as 222 is as good as a
    // fraction.
    const std::pair<QVariant, double> stored[] = {{50.0, 120}, {500.0, 300}, {0.0, 150}, {QVariant(), 150},
                                                  {QStringLiteral("200"), 150}, {qint64(222), 222}};
    for (const auto &[value, width] : stored) {
        Defaults::standard().setValue(QStringLiteral("previewStripWidth"), value);
        EXPECT_EQ(PreviewBody::storedStripWidth(), width) << value.toString().toStdString();
    }
    PreviewWindow window;
    window.resize(1404, 940);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // 200.5 rounds up to 201, and the rounded width is the one stored. The pane starts one point
    // further on, after the dividing line.
    window.body()->dividerMoved(200.5);
    EXPECT_EQ(window.body()->stripWidth(), 201);
    EXPECT_EQ(window.strip()->width(), 201);
    EXPECT_EQ(window.pane()->x(), 202);
    EXPECT_EQ(Defaults::standard().doubleValue(QStringLiteral("previewStripWidth")), 201);
    // A drag is held to the same range as a stored width: 90 becomes 120.
    window.body()->dividerMoved(90);
    EXPECT_EQ(window.body()->stripWidth(), 120);
}

TEST_F(PreviewWindowTest, DraggingTheDividerWidensTheStrip)
{
    PreviewWindow window;
    window.resize(1404, 940);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    StripDivider *divider = window.body()->divider();
    // The dividing line is one point wide at x 150. The widget reaches 3 points over each side of
    // it, 147 to 153, so that it can be grabbed.
    EXPECT_EQ(divider->geometry(), QRect(147, 34, 7, 906));
    QTest::mousePress(divider, Qt::LeftButton, {}, QPoint(3, 100));
    // Built by hand so that the move says the left button is held down, and carries a global
    // position that matches the local one.
    QMouseEvent drag(QEvent::MouseMove, QPointF(53, 100), divider->mapToGlobal(QPointF(53, 100)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(divider, &drag);
    QTest::mouseRelease(divider, Qt::LeftButton, {}, QPoint(53, 100));
    // The pointer went from 3 to 53, so the strip grows by 50 from its standard 150.
    EXPECT_EQ(window.body()->stripWidth(), 200);
}

TEST_F(PreviewWindowTest, HiddenPanelsLeaveThePhotosTheWholeWidth)
{
    PreviewWindow window;
    window.resize(1404, 940);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.setPanelsShown(false);
    EXPECT_EQ(Defaults::standard().boolValue(QStringLiteral("previewFullView")), true);
    EXPECT_TRUE(window.strip()->isHidden());
    EXPECT_TRUE(window.side()->isHidden());
    EXPECT_TRUE(window.body()->divider()->isHidden());
    // Strip, divider and side panel give up their width, but the toolbar's 34 and the progress's
    // 16 stay: 940 - 50 = 890.
    EXPECT_EQ(window.pane()->geometry(), QRect(0, 34, 1404, 890));
}

TEST_F(PreviewWindowTest, AShortWindowScrollsTheSidePanelRatherThanSqueezeIt)
{
    PreviewWindow window;
    window.resize(1000, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QScrollArea *column = window.body()->sideScroll();
    PreviewSidePanel *side = window.side();
    // The panel keeps the height it wants and the scroll area shows a part of it, so its sections
    // are not squeezed here.
    EXPECT_EQ(side->height(), side->wantedHeight());
    EXPECT_GT(side->height(), column->viewport()->height());
    EXPECT_TRUE(column->verticalScrollBar()->isVisible());
    // A click in the column leaves the keys with the photos, as every control there does.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(side, Qt::LeftButton, {}, QPoint(side->width() - 2, side->height() - 2));
    EXPECT_NE(QApplication::focusWidget(), column);
    // Folded down to what the window shows, the panel fills the column and nothing scrolls.
    side->toggle(0);
    side->toggle(2);
    // The scroll bar disappears only once the new layout has been through the event loop, so this
    // waits instead of checking at once.
    ASSERT_TRUE(Wait::until([&] { return !column->verticalScrollBar()->isVisible(); }));
    EXPECT_EQ(side->height(), column->viewport()->height());
}

TEST_F(PreviewWindowTest, BareModeDropsTheChromeBlackensAndTogglesFullScreenOnce)
{
    PreviewWindow window;
    window.resize(1404, 940);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    FullScreenToggles toggles(&window);
    window.setBare(true);
    // The second call must change nothing. Were it taken as a fresh start, the window would seem
    // to have been full screen before, and leaving would not restore it.
    window.setBare(true);
    EXPECT_TRUE(window.isBare());
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_TRUE(window.bareMadeFullScreen());
    EXPECT_EQ(toggles.count, 1);
    // The casts give the list a single element type, which a braced list in a range-for needs.
    for (QWidget *chrome : {static_cast<QWidget *>(window.toolbar()), static_cast<QWidget *>(window.progress()),
                            static_cast<QWidget *>(window.strip()), static_cast<QWidget *>(window.side()),
                            static_cast<QWidget *>(window.body()->divider())})
        EXPECT_TRUE(chrome->isHidden()) << chrome->accessibleName().toStdString();
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(window.pane()->background(), QColor(Qt::black));
    EXPECT_TRUE(window.pane()->bare());
    EXPECT_TRUE(window.reference()->bar()->isHidden());
    ASSERT_TRUE(window.flashView());
    EXPECT_EQ(window.flashView()->text(), QStringLiteral("Bare full screen  \u00B7  Shift-F or Esc to come back"));

    window.setBare(false);
    EXPECT_FALSE(window.isFullScreen());
    // One flip on the way in and one on the way out.
    EXPECT_EQ(toggles.count, 2);
    EXPECT_FALSE(window.toolbar()->isHidden());
    EXPECT_FALSE(window.strip()->isHidden());
    EXPECT_EQ(window.reference()->background(), windowGrey);
}

// Bare mode leaves the full screen only if it was the one to enter it. Here the window was there
// first, so neither step flips the state.
TEST_F(PreviewWindowTest, AWindowAlreadyOnTheFullScreenStaysThereAfterBareMode)
{
    PreviewWindow window;
    window.showFullScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    FullScreenToggles toggles(&window);
    window.setBare(true);
    EXPECT_FALSE(window.bareMadeFullScreen());
    window.setBare(false);
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_EQ(toggles.count, 0);
}

TEST_F(PreviewWindowTest, LeavingFullScreenThroughTheWindowEndsBareMode)
{
    PreviewWindow window;
    window.resize(1404, 940);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.setBare(true);
    // Installed after bare mode began, so only the way out is counted. A count of 1 at the end
    // means that ending bare mode did not flip the state once more.
    FullScreenToggles toggles(&window);
    // As the window manager does it: the state changes from outside the window's code.
    window.setWindowState(window.windowState() & ~Qt::WindowFullScreen);
    EXPECT_FALSE(window.isBare());
    EXPECT_FALSE(window.bareMadeFullScreen());
    EXPECT_FALSE(window.toolbar()->isHidden());
    EXPECT_FALSE(window.side()->isHidden());
    EXPECT_EQ(window.palette().color(QPalette::Window), windowGrey);
    EXPECT_EQ(toggles.count, 1);
}

TEST_F(PreviewWindowTest, ClosingWhileBareLeavesBareModeBeforeTellingTheOwner)
{
    PreviewWindow window;
    window.resize(1404, 940);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.setBare(true);
    // Both flags start as true, so the checks also fail if onClose is never called.
    bool bareAtClose = true;
    bool fullScreenAtClose = true;
    window.onClose = [&] {
        bareAtClose = window.isBare();
        fullScreenAtClose = window.isFullScreen();
    };
    window.close();
    EXPECT_FALSE(bareAtClose);
    EXPECT_FALSE(fullScreenAtClose);
    // Kept, not destroyed: showing it again brings back the same views.
    EXPECT_TRUE(Defaults::standard().dataValue(PreviewWindow::frameKey).has_value());
    window.show();
    EXPECT_TRUE(window.isVisible());
}

TEST_F(PreviewWindowTest, ASecondFlashReplacesTheFirstAtOnce)
{
    PreviewWindow window;
    window.resize(1404, 940);
    window.show();
    window.flash(QStringLiteral("First"));
    // QPointer turns null when the label is destroyed. No events run between the two flashes, so a
    // label left for later deletion would still be there at the check.
    QPointer<QLabel> first = window.flashView();
    window.flash(QStringLiteral("Second message"));
    EXPECT_TRUE(first.isNull());
    ASSERT_TRUE(window.flashView());
    const QRect frame = window.flashView()->geometry();
    EXPECT_EQ(frame.height(), 30);
    // The message ends 34 above the window's bottom: 940 - 34 = 906.
    EXPECT_EQ(frame.bottom() + 1, 940 - 34);
    // Half of 1404 is 702; the point of tolerance allows for a width that does not halve evenly.
    EXPECT_NEAR(frame.center().x(), 702, 1);
    // It stays centred when the window resizes.
    window.resize(1000, 800);
    EXPECT_NEAR(window.flashView()->geometry().center().x(), 500, 1);
}

TEST_F(PreviewWindowTest, KeepsItsMinimumSize)
{
    PreviewWindow window;
    EXPECT_EQ(window.minimumSize(), QSize(900, 560));
    // The owner shows the window again after a close, so closing must not delete it.
    EXPECT_FALSE(window.testAttribute(Qt::WA_DeleteOnClose));
}

TEST_F(PreviewWindowTest, KeepsItsFrameAcrossRestartsButNotTheFullScreenOfBareMode)
{
    {
        PreviewWindow window;
        window.setGeometry(120, 90, 1100, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    ASSERT_TRUE(Defaults::standard().dataValue(PreviewWindow::frameKey).has_value());
    {
        PreviewWindow again;
        // Checked before show, so the frame has to be restored while the window is being built.
        EXPECT_EQ(again.size(), QSize(1100, 700));
        again.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
        // Drops the frame already stored, so that a key found after the window is gone could only
        // have been written during bare mode. Saving it then would bring the next window up at the
        // size of the screen.
        Defaults::standard().remove(PreviewWindow::frameKey);
        again.setBare(true);
    }
    EXPECT_FALSE(Defaults::standard().dataValue(PreviewWindow::frameKey).has_value());
}
