/*
 * Checks how two container widgets place their children. For SheetStatusBar it sets texts and
 * visibility, lays out, and compares the edges of neighbouring controls. For WindowRoot it covers
 * the split between main view and status bar, and how an overlay takes the whole area and later
 * gives it back. Geometry is read straight after the change in most places, so those layouts have
 * to be done at once and not at the next paint.
 */
#include "Korvelo/SheetChrome/MiddleElidedLabel.h"
#include "Korvelo/SheetChrome/SheetStatusBar.h"
#include "Korvelo/SheetChrome/WindowRoot.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(SheetStatusBar, TheStatusTextNeverRunsUnderTheOtherControlsNorNarrowerThanForty)
{
    struct Case
    {
        const char *name;
        int width;
        int textLength;
        bool backup;
        bool progress;
        bool showAll;
    };
    const Case cases[] = {
        {"short text alone", 800, 10, false, false, false},
        {"long text, everything shown", 800, 400, true, true, true},
        {"long text and Show All", 600, 400, false, false, true},
        {"long text and backup", 600, 400, true, false, false},
        {"long text and progress", 600, 400, false, true, false},
        {"far too narrow", 200, 400, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SheetStatusBar bar;
        bar.resize(c.width, 22);
        bar.text()->setText(QString(c.textLength, QLatin1Char('x')) + QStringLiteral("END"));
        bar.backupLabel()->setText(c.backup ? QStringLiteral("Backup: 12 photos waiting for Backup A") : QString());
        bar.progressLabel()->setText(c.progress ? QStringLiteral("Stacking 3 of 40") : QString());
        bar.progress()->setVisible(c.progress);
        bar.showAll()->setVisible(c.showAll);
        // Called directly so that the geometry below is current without running any events.
        bar.relayout();

        const QRect text = bar.text()->geometry();
        EXPECT_EQ(text.x(), 10);
        EXPECT_GE(text.width(), 40);
        // At the minimum of 40 the text may not fit beside its neighbours, so the order of the
        // controls is checked only when there was room for more.
        if (text.width() > 40) {
            if (c.showAll) {
                EXPECT_LT(text.right(), bar.showAll()->x());
            }
            int limit = c.width;
            // When both show, the progress label is the limit to the left, so it is looked at
            // before the backup label.
            if (c.progress)
                limit = bar.progressLabel()->x();
            else if (c.backup)
                limit = bar.backupLabel()->x();
            // The bar itself is not shown here, so isVisible() would be false for its children;
            // isHidden() tells only whether the control was hidden itself.
            EXPECT_LE(bar.showAll()->isHidden() ? text.right() : bar.showAll()->geometry().right(), limit);
        }
        if (c.showAll) {
            // QRect::right() is the last pixel inside, x + width - 1, so the 1 reaches the outer
            // edge and the 8 is the gap.
            EXPECT_EQ(bar.showAll()->x(), text.right() + 1 + 8);
        }
        if (!c.backup) {
            EXPECT_EQ(bar.progress()->geometry().right() + 1, c.width - 10);
        }
        // Holds for an empty backup text too: in a bar 800 wide the label ends at 790 either way.
        EXPECT_EQ(bar.backupLabel()->geometry().right() + 1, c.width - 10);
    }
}

TEST(SheetStatusBar, AChangedTextIsLaidOutWhenTheEventLoopRuns)
{
    SheetStatusBar bar;
    bar.resize(300, 22);
    bar.show();
    bar.text()->setText(QString(200, QLatin1Char('y')));
    // Nothing calls relayout() here: the new text alone must lead to a layout, at the latest once
    // posted events are delivered.
    QCoreApplication::sendPostedEvents();
    EXPECT_LE(bar.text()->geometry().right(), 300 - 12);
}

TEST(WindowRoot, TheOverlayHidesMainAndStatusAndGivesTheRememberedStateBack)
{
    struct Case
    {
        const char *name;
        bool statusHidden;
    };
    for (const Case &c : {Case{"status shown", false}, Case{"status hidden", true}}) {
        SCOPED_TRACE(c.name);
        auto *main = new QWidget;
        auto *status = new QWidget;
        WindowRoot root(main, status);
        root.resize(1000, 700);
        root.show();
        status->setVisible(!c.statusHidden);
        // A hidden status bar takes no height; a shown one takes 22 of the 700, which leaves 678
        // for the main view.
        const int statusHeight = c.statusHidden ? 0 : 22;
        EXPECT_EQ(main->geometry(), QRect(0, 0, 1000, 700 - statusHeight));

        // The QPointer turns null when the widget is destroyed, which the end of the loop checks.
        QPointer<QWidget> first = new QWidget;
        root.setOverlay(first);
        EXPECT_TRUE(main->isHidden());
        EXPECT_TRUE(status->isHidden());
        EXPECT_EQ(first->geometry(), root.rect());
        EXPECT_TRUE(first->isVisible());

        auto *second = new QWidget;
        // Replacing an overlay must not record the visibility again: the status bar is hidden by
        // now, and that would be given back instead of its state before the first overlay.
        root.setOverlay(second);
        EXPECT_TRUE(status->isHidden());
        root.setOverlay(nullptr);

        EXPECT_FALSE(main->isHidden());
        EXPECT_EQ(status->isHidden(), c.statusHidden);
        EXPECT_EQ(main->geometry(), QRect(0, 0, 1000, 700 - statusHeight));
        if (!c.statusHidden) {
            EXPECT_EQ(status->geometry(), QRect(0, 678, 1000, 22));
        }
        // Delivers pending deleteLater() calls, since no event loop is running here to do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(first.isNull());
    }
}

TEST(WindowRoot, HidingTheStatusBarGivesItsHeightToTheMainView)
{
    auto *main = new QWidget;
    auto *status = new QWidget;
    WindowRoot root(main, status);
    root.resize(400, 300);
    root.show();
    EXPECT_EQ(main->geometry(), QRect(0, 0, 400, 278));
    // No events are processed before the check, so the root has to lay out again within hide()
    // itself.
    status->hide();
    EXPECT_EQ(main->geometry(), QRect(0, 0, 400, 300));
}
