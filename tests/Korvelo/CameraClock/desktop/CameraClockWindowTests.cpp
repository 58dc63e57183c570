// The Camera Clock window as a photographer meets it: opened from the Tools menu of the
// real program's menu bar under a real X server, its code read back from a grab of it.
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/CameraClock/CameraClockView.h"
#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/MainWindow/PanelWindows.h"
#include "KorveloCore/Ingest/Clocks/ClockSync.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/MenuChoice.h"
#include "tests/support/Wait.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CameraClockWindow : public testing::Test
{
protected:
    // choose() goes through the delegate's menu bar, so the menu has to be built before a test
    // body runs.
    void SetUp() override { delegate.buildMenu(); }
    // The hundredths setting would otherwise carry over into the next test.
    void TearDown() override { Defaults::standard().remove(QStringLiteral("cameraClockHundredths")); }

    void choose(const QString &command) { chooseMenuCommand(delegate.menuBar(), command); }

    QList<CameraClockView *> clocks() const
    {
        QList<CameraClockView *> open;
        // Hidden windows are passed over, so a closed clock that still exists isn't counted as
        // open.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *hosted = qobject_cast<HostedWindow *>(window); hosted && hosted->isVisible())
                if (auto *clock = qobject_cast<CameraClockView *>(hosted->view()))
                    open.append(clock);
        return open;
    }

    // The reading a grab of the clock gives, and the time line shown with it.
    static std::pair<std::optional<ClockSync::Reading>, QString> frame(CameraClockView &clock)
    {
        // The picture and the text are taken without going back to the event loop, so no timer can
        // move the clock on between them. If no label is named "Time" the text is empty and the
        // comparison fails without a crash.
        const QImage grabbed = clock.grab().toImage();
        const QLabel *time = nullptr;
        for (const QLabel *label : clock.findChildren<QLabel *>())
            if (label->accessibleName() == QStringLiteral("Time"))
                time = label;
        return {ClockSync::readClock(grabbed), time ? time->text() : QString()};
    }

    AppDelegate delegate{{QStringLiteral("/usr/bin/korvelo")}};
};

} // namespace

TEST_F(CameraClockWindow, choosingItTwiceOpensOneWindow)
{
    choose(QStringLiteral("toolClock"));
    choose(QStringLiteral("toolClock"));
    ASSERT_EQ(clocks().size(), 1);
    // The open window is kept under the key "clock"; value() gives null for a missing key, which
    // the next line catches. Closing must drop the entry, as checked below.
    HostedWindow *window = delegate.main().panelWindows().panels.value(QStringLiteral("clock"));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Camera Clock"));
    EXPECT_EQ(window->autosaveName(), QStringLiteral("KVclock"));
    // Whatever can take the keyboard focus must have a name and a role for a screen reader; the
    // rest is skipped.
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (control->focusPolicy() == Qt::NoFocus)
            continue;
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
        EXPECT_NE(QAccessible::queryAccessibleInterface(control)->role(), QAccessible::NoRole);
    }
    window->close();
    EXPECT_FALSE(delegate.main().panelWindows().panels.contains(QStringLiteral("clock")));
    delegate.apartWindows.cameraClock(); // the Home screen's tile opens the same window
    EXPECT_EQ(clocks().size(), 1);
}

TEST_F(CameraClockWindow, aGrabbedFrameDecodesToTheInstantItsTimeLineShows)
{
    // Set before the window opens, so the clock starts out in Berlin time.
    const ScopedTimeZone zone("Europe/Berlin");
    choose(QStringLiteral("toolClock"));
    ASSERT_EQ(clocks().size(), 1);
    CameraClockView &clock = *clocks().first();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(clock.window()));
    const struct
    {
        bool hundredths;
        const char *format;
        // Format zzz writes three digits but the line shows two, so one is cut: 14:05:09.370
        // becomes 14:05:09.37.
        int chopped;
    } cases[] = {{false, "HH:mm:ss", 0}, {true, "HH:mm:ss.zzz", 1}};
    for (const auto &c : cases) {
        Defaults::standard().setValue(QStringLiteral("cameraClockHundredths"), c.hundredths);
        // No event loop turn lies between changing the setting and this grab, so the view must
        // take the change up by the time it is painted.
        const auto [reading, shown] = frame(clock);
        ASSERT_TRUE(reading) << c.hundredths;
        EXPECT_EQ(reading->wholeSecond, !c.hundredths);
        const QDateTime local = reading->time.toLocalTime();
        EXPECT_EQ(local.toString(QLatin1String(c.format)).chopped(c.chopped), shown);
        EXPECT_EQ(reading->utcOffset, local.offsetFromUtc());
    }
    // A new zone shows at the next redraw, in the line and in the code.
    const ScopedTimeZone moved("America/New_York");
    // The zone changed without the view being told, so the test waits for the shown instant to
    // move on before it grabs again.
    const QDateTime before = clock.shown();
    ASSERT_TRUE(Wait::until([&] { return clock.shown() != before; }));
    const auto [reading, shown] = frame(clock);
    ASSERT_TRUE(reading);
    // The offset is worked out for the instant read, so the check holds in summer and in winter
    // time.
    EXPECT_EQ(reading->utcOffset, QTimeZone("America/New_York").offsetFromUtc(reading->time));
    // Hundredths are still on from the last row above, hence the format with one digit cut.
    EXPECT_EQ(reading->time.toTimeZone(QTimeZone("America/New_York")).toString("HH:mm:ss.zzz").chopped(1), shown);
}
