/*
 * Checks how a hosted window keeps its frame, closes and looks. Windows made here share one
 * settings key, so a second window stands for a later opening and picks up the frame the first one
 * left. Closing hides the window and keeps its view.
 */
#include "Korvelo/Common/Windows/HostedWindow.h"

#include "Platform/Settings/Defaults.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

constexpr auto frameKey = "KVtestPanel";

struct HostedWindowFixture : testing::Test
{
    // Runs after the windows local to a test are destroyed, so a frame saved on their way out is
    // removed as well and the next test starts without one.
    ~HostedWindowFixture() override { Defaults::standard().remove(QString::fromLatin1(frameKey)); }

    static std::unique_ptr<HostedWindow> make(QWidget *view = new QLabel(QStringLiteral("content")))
    {
        return std::make_unique<HostedWindow>(QStringLiteral("Test Panel"), QSize(480, 260),
                                              QString::fromLatin1(frameKey), view);
    }
};

TEST_F(HostedWindowFixture, FirstOpeningIsCentredAtItsSizeAndLaterOnesComeBackWhereLeft)
{
    auto first = make();
    first->showWindow();
    EXPECT_EQ(first->size(), QSize(480, 260));
    // Within the window frame's few pixels.
    const QPoint offCentre = first->geometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    // Adds the horizontal and vertical distance from the screen's centre: 3 across and 4 down make
    // 7, which still passes.
    EXPECT_LE(offCentre.manhattanLength(), 8);

    first->setGeometry(40, 50, 300, 200);
    first->close();
    auto again = make();
    again->showWindow();
    EXPECT_EQ(again->geometry(), QRect(40, 50, 300, 200));
}

TEST_F(HostedWindowFixture, ClosingOnlyHidesAndRunsOnCloseOncePerClosing)
{
    auto window = make();
    int closings = 0;
    window->onClose = [&] { ++closings; };
    window->showWindow();
    window->close();
    EXPECT_EQ(closings, 1);
    EXPECT_FALSE(window->isVisible());
    // The view must survive closing, as the same window is shown again below.
    ASSERT_NE(window->view(), nullptr);
    window->showWindow();
    EXPECT_TRUE(window->isVisible());
    window->close();
    EXPECT_EQ(closings, 2);
}

TEST_F(HostedWindowFixture, IsDarkUnderALightThemeAndCanBeMadeSmallerThanItsContent)
{
    const QPalette light = QApplication::palette();
    // The light palette is in place just while the window is made, then the old one is put back,
    // so the dark colours must be the window's own.
    QApplication::setPalette(QPalette(Qt::white));
    auto *content = new QLabel(QStringLiteral("wide content"));
    content->setMinimumSize(400, 300);
    auto window = make(content);
    QApplication::setPalette(light);

    EXPECT_LT(window->palette().color(QPalette::Window).lightness(), 80);
    window->showWindow();
    // Far below the content's minimum of 400 by 300, which a layout would normally impose on its
    // window.
    window->resize(120, 90);
    EXPECT_EQ(window->size(), QSize(120, 90));
}

TEST_F(HostedWindowFixture, AFrameOnAScreenThatIsGoneComesBackOnAVisibleOne)
{
    auto window = make();
    window->setGeometry(-20000, -20000, 300, 200);
    window->close();
    auto again = make();
    again->showWindow();
    // Asks for an overlap with the screen and no exact position.
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().intersects(again->frameGeometry()));
}

TEST_F(HostedWindowFixture, AFrameChangedJustBeforeTheProgramQuitsIsKept)
{
    auto window = make();
    window->showWindow();
    window->setGeometry(90, 80, 320, 210);
    window.reset(); // quitting destroys the window without closing it
    auto again = make();
    again->showWindow();
    EXPECT_EQ(again->geometry(), QRect(90, 80, 320, 210));
}

} // namespace
