#include "Korvelo/Loupe/PanoViewer.h"

#include "Korvelo/Loupe/LoupeView.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/DualFisheyeRecording.h"
#include "tests/support/GpmfItems.h"
#include "tests/support/MovieBoxes.h"
#include "tests/support/TestVideos.h"
#include "tests/support/Wait.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QNativeGestureEvent>
#include <QOpenGLWidget>
#include <QPointingDevice>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using DualFisheyeRecording::Hue;
using DualFisheyeRecording::hueAt;

// A GoPro MAX recording of two red cube-map strips whose motion track holds only gravity
// readings of the camera standing upright: motion that levels the horizon.
QString levelledRecording(const QTemporaryDir &dir)
{
    const QString path = dir.filePath("GS010017.360");
    const QString strip = QStringLiteral("color=c=red:s=4096x1344:r=10:d=2");
    TestVideos::tracks(path, {strip, strip});
    QList<QByteArray> samples;
    for (int i = 0; i < 5; ++i) {
        QList<int> upright;
        for (int reading = 0; reading < 4; ++reading)
            upright += {0, -1000, 0};
        const QByteArray gravity = GpmfItems::item("SCAL", 's', 2, 1, GpmfItems::shorts({1000})) + GpmfItems::item("GRAV", 's', 6, 4, GpmfItems::shorts(upright));
        samples.append(GpmfItems::nest("DEVC", GpmfItems::nest("STRM", gravity)));
    }
    MovieBoxes::addMetadataTrack(path, "gpmd", samples, 2);
    return path;
}

struct PanoLoupe : testing::Test
{
    QTemporaryDir dir;
    QWidget window;
    LoupeView *loupe = new LoupeView(&window);

    void SetUp() override
    {
        loupe->makePano360 = [] { return new PanoViewer; };
        window.resize(640, 514);
        loupe->setGeometry(0, 0, 640, 514);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    PanoViewer *viewer() const { return qobject_cast<PanoViewer *>(loupe->pano()); }
    QOpenGLWidget *canvas() const { return viewer()->findChild<QOpenGLWidget *>(); }
    QToolButton *playButton() const { return viewer()->findChild<QToolButton *>(); }
    QLabel *timeLabel() const
    {
        for (QLabel *label : viewer()->findChildren<QLabel *>()) {
            if (label->accessibleName() == "Time")
                return label;
        }
        return nullptr;
    }
    QImage frame() const { return canvas()->grabFramebuffer(); }

    // Opens the recording and waits until its first pictures are drawn.
    bool opened(const QString &path)
    {
        loupe->show360({path});
        return viewer() && Wait::until([&] { return viewer()->rate().has_value() && hueAt(frame(), {0.5, 0.5}) != Hue::black; });
    }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, viewer()->mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(viewer(), &event);
    }
    void click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
        mouse(QEvent::MouseButtonRelease, at, Qt::NoButton, modifiers);
    }
};

} // namespace

TEST_F(PanoLoupe, OpensPausedAtTheStartLookingThroughTheFrontLens)
{
    ASSERT_TRUE(opened(DualFisheyeRecording::write(dir, "VID_20240512_101500_00_011", "Other", false)));
    EXPECT_EQ(viewer()->rate(), 0.0);
    EXPECT_EQ(viewer()->status(), "");
    EXPECT_TRUE(playButton()->isEnabled());
    const QImage view = frame();
    EXPECT_EQ(hueAt(view, {0.5, 0.5}), Hue::red);
    EXPECT_EQ(hueAt(view, {0.1, 0.2}), Hue::red);
    ASSERT_TRUE(timeLabel());
    EXPECT_EQ(timeLabel()->text(), "0:00 / 0:02");
    // Without motion there is no steadiness switch.
    EXPECT_TRUE(viewer()->findChild<QCheckBox *>()->isHidden());
}

TEST_F(PanoLoupe, PointerTurnsAndZoomsTheView)
{
    ASSERT_TRUE(opened(DualFisheyeRecording::write(dir, "VID_20240512_101500_00_012", "Other", false)));
    const int height = canvas()->height();
    const QPoint middle(canvas()->width() / 2, height / 2);

    // A sideways drag of half the view's height turns by half the field of view.
    mouse(QEvent::MouseButtonPress, middle, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        mouse(QEvent::MouseMove, middle + QPoint(step * height / 8, 0), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, middle + QPoint(height / 2, 0), Qt::NoButton);
    EXPECT_NEAR(viewer()->look().yaw, -37.5, 0.2);
    EXPECT_EQ(viewer()->look().fov, 75); // the release after a drag is no click

    // Turned round, the back lens's blue is straight ahead, and a blend where they meet.
    const int across = int(std::lround((180 + viewer()->look().yaw) * float(height) / 75));
    mouse(QEvent::MouseButtonPress, middle, Qt::LeftButton);
    mouse(QEvent::MouseMove, middle + QPoint(across, 0), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, middle + QPoint(across, 0), Qt::NoButton);
    EXPECT_NEAR(std::fmod(viewer()->look().yaw, 360.0f), -180, 1);
    ASSERT_TRUE(Wait::until([&] { return hueAt(frame(), {0.5, 0.5}) == Hue::blue; }));

    // Double-click resets; the first click of the pair has zoomed in on the way.
    QTest::mouseDClick(viewer(), Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_EQ(viewer()->look().yaw, 0);
    EXPECT_EQ(viewer()->look().fov, 75);
    ASSERT_TRUE(Wait::until([&] { return hueAt(frame(), {0.5, 0.5}) == Hue::red; }));

    // Ctrl-click widens by 1.5 up to 140; a click narrows by 1.5 down to 30.
    const QList<std::pair<Qt::KeyboardModifiers, float>> clicks = {
        {Qt::ControlModifier, 112.5f}, {Qt::ControlModifier, 140}, {Qt::NoModifier, 140 / 1.5f},
        {Qt::NoModifier, 140 / 2.25f}, {Qt::NoModifier, 140 / 3.375f}, {Qt::NoModifier, 30}};
    for (const auto &[modifiers, fov] : clicks) {
        click(middle, modifiers);
        EXPECT_NEAR(viewer()->look().fov, fov, 1e-3);
    }
    EXPECT_NEAR(viewer()->look().yaw, 0, 0.5); // the middle stays in the middle

    // The wheel widens by e^0.04 a notch; a pinch narrows.
    QWheelEvent wheel(middle, viewer()->mapToGlobal(middle), QPoint(), QPoint(0, 120 * 5), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewer(), &wheel);
    EXPECT_NEAR(viewer()->look().fov, 30 * std::exp(0.2f), 1e-3);
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, middle, middle, viewer()->mapToGlobal(middle), 0.25, QPointF());
    QApplication::sendEvent(viewer(), &pinch);
    EXPECT_NEAR(viewer()->look().fov, std::max(30 * std::exp(0.2f) / 1.25f, 30.0f), 1e-3);
}

TEST_F(PanoLoupe, PlaysToTheEndAndPauses)
{
    ASSERT_TRUE(opened(DualFisheyeRecording::write(dir, "VID_20240512_101500_00_013", "Other", false)));
    ASSERT_EQ(playButton()->accessibleName(), "Play");
    QTest::mouseClick(playButton(), Qt::LeftButton);
    EXPECT_EQ(viewer()->rate(), 1.0);
    EXPECT_EQ(playButton()->accessibleName(), "Pause");
    ASSERT_TRUE(Wait::until([&] { return timeLabel()->text() == "0:01 / 0:02"; }));
    // The end pauses at the end.
    ASSERT_TRUE(Wait::until([&] { return viewer()->rate() == 0.0 && playButton()->accessibleName() == "Play"; }));
    EXPECT_EQ(timeLabel()->text(), "0:02 / 0:02");
    // The loupe's toggle plays again, from the start.
    loupe->togglePlayback();
    EXPECT_EQ(viewer()->rate(), 1.0);
    loupe->togglePlayback();
    EXPECT_EQ(viewer()->rate(), 0.0);
    EXPECT_LT(viewer()->findChild<QSlider *>()->value(), 1900);
    // Leaving the recording stops the viewer and lets it go.
    loupe->show360({});
    EXPECT_EQ(loupe->pano(), nullptr);
}

TEST_F(PanoLoupe, SteadinessSwitchAndAccessibleControls)
{
    ASSERT_TRUE(opened(DualFisheyeRecording::write(dir, "VID_20240512_101500_00_014", "Insta360 X4", true)));
    QCheckBox *steady = viewer()->findChild<QCheckBox *>();
    EXPECT_FALSE(steady->isHidden());
    EXPECT_EQ(steady->text(), "Stabilise");
    EXPECT_EQ(hueAt(frame(), {0.5, 0.5}), Hue::red);
    steady->click();
    EXPECT_EQ(Defaults::standard().boolValue(PanoViewer::stabiliseKey), false);
    steady->click();
    EXPECT_EQ(Defaults::standard().boolValue(PanoViewer::stabiliseKey), true);

    const std::pair<QWidget *, QAccessible::Role> controls[] = {
        {playButton(), QAccessible::Button},
        {viewer()->findChild<QSlider *>(), QAccessible::Slider},
        {steady, QAccessible::CheckBox},
        {timeLabel(), QAccessible::StaticText},
    };
    for (const auto &[control, role] : controls) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_TRUE(accessible);
        EXPECT_EQ(accessible->role(), role);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << control->metaObject()->className();
    }
}

TEST_F(PanoLoupe, UnreadableLayoutsAndLateDescriptions)
{
    const QString plain = dir.filePath("VID_20240512_101500_00_015.insv");
    TestVideos::plain(plain, "red", QSize(64, 32), 1);
    const QString good = DualFisheyeRecording::write(dir, "VID_20240512_101500_00_016", "Other", false);

    loupe->show360({plain});
    ASSERT_TRUE(Wait::until([&] { return viewer()->status() == PanoViewer::unreadableText; }));
    EXPECT_FALSE(viewer()->rate());
    // Nothing to play: the bar's controls are greyed, and play does nothing.
    EXPECT_FALSE(playButton()->isEnabled());
    EXPECT_FALSE(viewer()->findChild<QSlider *>()->isEnabled());
    viewer()->play();
    EXPECT_FALSE(viewer()->rate());
    // Loading the same list again after a failure changes nothing.
    loupe->show360({plain});
    EXPECT_EQ(viewer()->status(), PanoViewer::unreadableText);

    // A list loaded while another is still read: only the later one shows.
    viewer()->load({good});
    viewer()->load({plain});
    ASSERT_TRUE(Wait::until([&] { return viewer()->status() == PanoViewer::unreadableText; }));
    EXPECT_FALSE(viewer()->rig());
    viewer()->load({good});
    ASSERT_TRUE(Wait::until([&] { return viewer()->rate().has_value(); }));
    EXPECT_EQ(viewer()->status(), "");
    // A viewer stopped while its description is read shows nothing of it.
    viewer()->stop();
    viewer()->load({plain});
    viewer()->stop();
    Wait::until([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_NE(viewer()->status(), PanoViewer::unreadableText);
}

// A camera whose motion only levels the horizon names the switch "Level".
TEST_F(PanoLoupe, LevelSwitchForMotionThatLevels)
{
    ASSERT_TRUE(opened(levelledRecording(dir)));
    ASSERT_TRUE(viewer()->rig());
    EXPECT_EQ(viewer()->rig()->motionKind, PanoRig::MotionKind::level);
    QCheckBox *steady = viewer()->findChild<QCheckBox *>();
    EXPECT_FALSE(steady->isHidden());
    EXPECT_EQ(steady->text(), "Level");
    EXPECT_EQ(steady->accessibleName(), "Level");
    EXPECT_EQ(hueAt(frame(), {0.5, 0.5}), Hue::red);
}

// A recording whose layout reads but whose second lens's file is no video: the status
// says so, and nothing plays.
TEST_F(PanoLoupe, LensTracksThatCantBeOpened)
{
    const QString front = DualFisheyeRecording::write(dir, "VID_20240512_101500_00_018", "Other", false);
    const QString back = dir.filePath("VID_20240512_101500_10_018.insv");
    QFile broken(back);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(4096, 'x'));
    broken.close();

    loupe->show360({front});
    ASSERT_TRUE(Wait::until([&] { return viewer()->status() == PanoViewer::tracksText; }));
    EXPECT_TRUE(viewer()->rig());
    EXPECT_FALSE(viewer()->rate());
    EXPECT_FALSE(playButton()->isEnabled());
    viewer()->play();
    EXPECT_FALSE(viewer()->rate());
    EXPECT_EQ(hueAt(frame(), {0.5, 0.5}), Hue::black);
}
