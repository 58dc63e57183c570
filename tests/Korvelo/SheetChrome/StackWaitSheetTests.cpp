/*
 * Opens the sheet on a real window and drives it with counts, keys and clicks, then reads back its
 * geometry, label, bar and number of dive-ins. Each case builds its own WaitWindow, which changes
 * the process-wide default locale, counts the callback's calls and opens the panel. Its destructor
 * puts the locale back, so cases do not affect one another.
 */
#include "Korvelo/SheetChrome/StackWaitSheet.h"

#include <QDialog>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The sheet open on a main window in an English locale.
struct WaitWindow
{
    // A default-built QLocale copies the current default, and members are built before the
    // constructor body runs, so this holds the locale from before setDefault().
    QLocale previous;
    QWidget window;
    // Declared after the window, so it is destroyed first, while the panel's parent still exists.
    StackWaitSheet sheet{&window, QStringLiteral("2026-06-13 Wedding")};
    int dives = 0;

    WaitWindow()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        sheet.onDiveIn = [this] { ++dives; };
        window.resize(800, 600);
        window.show();
        sheet.panel()->open();
    }
    ~WaitWindow() { QLocale::setDefault(previous); }
};

} // namespace

TEST(StackWaitSheet, IsAWindowModalDialogOfFourHundredSixtyBySeventyOnTheMainWindow)
{
    WaitWindow w;
    QDialog *panel = w.sheet.panel();
    EXPECT_EQ(panel->parentWidget(), &w.window);
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->size(), QSize(460, 170));
    EXPECT_LT(panel->palette().color(QPalette::Window).lightness(), 80);
    EXPECT_EQ(w.sheet.diveButton()->geometry(), QRect(20, 128, 110, 28));
    EXPECT_EQ(w.sheet.waitButton()->geometry(), QRect(230, 128, 212, 28));
    EXPECT_TRUE(w.sheet.waitButton()->isDefault());
}

TEST(StackWaitSheet, CountsFramesInTheUsersLocaleAndFillsTheBarByTheShareDone)
{
    struct Case
    {
        int done;
        int total;
        const char *text;
        // 1234 of 5000 is 246.8 thousandths, so 247 needs rounding; a total of 0 must give an
        // empty bar.
        int bar; // of 1000
    };
    const Case cases[] = {
        {1234, 5000, "1,234 of 5,000 frames", 247},
        {0, 0, "0 of 0 frames", 0},
        {3, 0, "3 of 0 frames", 0},
        {5000, 5000, "5,000 of 5,000 frames", 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        WaitWindow w;
        w.sheet.update(c.done, c.total);
        EXPECT_EQ(w.sheet.label()->text(), QString::fromUtf8(c.text));
        // The bar's maximum must stay above zero even for a total of 0, or this divides by zero.
        EXPECT_EQ(w.sheet.bar()->value() * 1000 / w.sheet.bar()->maximum(), c.bar);
    }
}

TEST(StackWaitSheet, EscapeDivesInAndReturnKeepsWaitingWithTheDialogUp)
{
    WaitWindow w;
    w.sheet.update(12, 40);
    QTest::keyClick(w.sheet.panel(), Qt::Key_Return);
    EXPECT_EQ(w.sheet.label()->text(), QStringLiteral("12 of 40 frames  — waiting"));
    // The suffix is added to whatever the label shows, so a second Return, this time on the
    // button, repeats it.
    QTest::keyClick(w.sheet.waitButton(), Qt::Key_Return);
    EXPECT_EQ(w.sheet.label()->text(), QStringLiteral("12 of 40 frames  — waiting  — waiting"));
    EXPECT_EQ(w.dives, 0);

    QTest::keyClick(w.sheet.diveButton(), Qt::Key_Escape);
    QTest::keyClick(w.sheet.panel(), Qt::Key_Escape);
    EXPECT_EQ(w.dives, 2);
    EXPECT_TRUE(w.sheet.panel()->isVisible());

    // With the callback emptied, a click must still leave the panel up.
    w.sheet.onDiveIn = nullptr;
    QTest::mouseClick(w.sheet.diveButton(), Qt::LeftButton);
    EXPECT_TRUE(w.sheet.panel()->isVisible());
}
