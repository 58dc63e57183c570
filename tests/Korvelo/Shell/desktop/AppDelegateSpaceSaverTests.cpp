// Space Saver's drop window in the running program: opened from the File menu, the Home
// screen and the launcher, fed by the test hook a script sends with dbus-send.
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/SheetChrome/WindowRoot.h"
#include "Korvelo/Shell/ApplicationBus.h"
#include "Korvelo/Shell/Home/HomeTileView.h"
#include "Korvelo/Shell/Home/HomeView.h"
#include "Korvelo/Shell/MainMenu.h"
#include "Korvelo/SpaceSaver/SpaceSaverDropZone.h"
#include "Korvelo/SpaceSaver/SpaceSaverDropper.h"
#include "Korvelo/SpaceSaver/SpaceSaverDropperPanel.h"
#include "Korvelo/SpaceSaver/SpaceSaverView.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Named.h"
#include "tests/support/SpaceSaverJpegs.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Sends the drop hook with `paths`, one a line, as a test script does, and waits until the
// program has taken the signal in: on a busy machine it can come late, after the test's
// next step.
void sendDrop(const QStringList &paths)
{
    QObject listening;
    bool taken = false;
    // Observing starts before the signal is sent, so that one taken in early isn't missed.
    Notifications::center().observe(SpaceSaverDropper::testDrop, &listening, [&](const Notification &) { taken = true; });
    QProcess sender;
    // All the paths travel as one string argument joined by newlines, so a path that itself held a
    // newline would look like two.
    sender.start(QStringLiteral("dbus-send"),
                 {QStringLiteral("--session"), QStringLiteral("--type=signal"), TestHooks::objectPath(),
                  TestHooks::interfaceName() + QStringLiteral(".spaceSaverDrop"), QStringLiteral("string:") + paths.join(u'\n')});
    // A failed ASSERT here leaves only sendDrop(): the calling test is marked failed but runs on.
    // The exit code tells that dbus-send did its part, not that the program has the signal, hence
    // the last wait.
    ASSERT_TRUE(sender.waitForFinished());
    ASSERT_EQ(sender.exitCode(), 0) << sender.readAllStandardError().toStdString();
    ASSERT_TRUE(Wait::until([&] { return taken; }));
}

// Launches a delegate with its test hooks on for each test and quits it afterwards. The drop
// window is reached through static calls on SpaceSaverDropperPanel, not through the delegate.
class AppDelegateSpaceSaver : public testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before the launch as well as in TearDown(), so that values left by a run that
        // broke off can't reach this one.
        for (const QString &key : {SpaceSaverDropperPanel::frameKey, SpaceSaverModel::savedTotalKey,
                                   SpaceSaverModel::maxKey})
            Defaults::standard().remove(key);
        // The variable has to be set before didFinishLaunching(), and is unset right after so that
        // later code and child processes don't inherit it.
        qputenv("KV_UI_HOOKS", "1");
        delegate.didFinishLaunching();
        qunsetenv("KV_UI_HOOKS");
        ASSERT_TRUE(delegate.testHooks());
        delegate.buildMenu();
    }
    void TearDown() override
    {
        // Quitting comes first, so that anything it writes under these keys is removed as well.
        delegate.willQuit();
        for (const QString &key : {SpaceSaverDropperPanel::frameKey, SpaceSaverModel::savedTotalKey,
                                   SpaceSaverModel::maxKey})
            Defaults::standard().remove(key);
    }

    QString file(const QString &relative) const { return root.filePath(relative); }
    static SpaceSaverDropper *dropper() { return SpaceSaverDropperPanel::dropper(); }
    static bool zoneShown()
    {
        return dropper() && named<SpaceSaverDropZone>(dropper(), QStringLiteral("Drop folders or photos"))->isVisible();
    }

    // Follows the titles down from a top menu: for File, Space Saver, Space Saver Dropper... the
    // second title's submenu is searched for the third. A title that isn't found gives null, as
    // does a path of one title; of two items with the same title the last is taken.
    QAction *menuItem(const QStringList &path)
    {
        QMenu *menu = MainMenu::menu(*delegate.menuBar(), path.first());
        QAction *found = nullptr;
        for (const QString &title : path.mid(1)) {
            found = nullptr;
            for (QAction *action : menu ? menu->actions() : QList<QAction *>{})
                if (action->text() == title)
                    found = action;
            menu = found ? found->menu() : nullptr;
        }
        return found;
    }

    QTemporaryDir root;
    AppDelegate delegate{{QStringLiteral("/usr/bin/korvelo")}};
};

} // namespace

TEST_F(AppDelegateSpaceSaver, TheDropHookFeedsTheOpenDropWindowAndDropMoreReturnsToTheZone)
{
    for (const QString name : {"Shoot/b/IMG_10.jpg", "Shoot/b/IMG_2.jpg", "Shoot/a/IMG_3.jpg"})
        SpaceSaverJpegs::writePhoto(file(name), SpaceSaverJpegs::Layout::s420, 320);
    QDir().mkpath(file("Raws"));
    // A folder with a raw file and no JPEG, for the drop that must be turned down with a message.
    Fixtures::writeRatedRaw(file("Raws"), QStringLiteral("IMG_1.CR2"), 0);

    sendDrop({file("Shoot/a")});
    EXPECT_EQ(dropper(), nullptr) << "nothing listens before the window opens";

    menuItem({"File", "Space Saver", "Space Saver Dropper..."})->trigger();
    ASSERT_TRUE(zoneShown());
    sendDrop({file("Raws")});
    ASSERT_TRUE(Wait::until([] { return !named<QLabel>(dropper(), QStringLiteral("No JPEGs in what was dropped."))->isHidden(); }));

    sendDrop({file("Shoot/b"), file("Shoot/a")});
    ASSERT_TRUE(Wait::until([] { return dropper()->view() != nullptr; }));
    SpaceSaverView *view = dropper()->view();
    // Folder b was dropped first, yet a is listed first, and IMG_2 comes before IMG_10: numbers in
    // names count as numbers, where plain text order would put IMG_10 first.
    EXPECT_EQ(view->model().jpegs(), QStringList({file("Shoot/a/IMG_3.jpg"), file("Shoot/b/IMG_2.jpg"), file("Shoot/b/IMG_10.jpg")}));
    // The root is the folder that holds both drops, and the copies keep their path below it:
    // Shoot/b/IMG_10.jpg is saved as Smaller/b/IMG_10.jpg.
    EXPECT_EQ(view->model().root(), file("Shoot"));

    // Answers the folder question in place of a dialog, which would wait for a user.
    view->chooseFolder = [this](QWidget *, const QString &) { return std::optional<QString>(file("Smaller")); };
    named<QPushButton>(view, QStringLiteral("Choose folder"))->click();
    QPushButton *save = nullptr;
    for (QPushButton *button : view->findChildren<QPushButton *>())
        if (button->accessibleName().startsWith(QStringLiteral("Save")))
            save = button;
    ASSERT_TRUE(save && save->isEnabled());
    save->click();
    ASSERT_TRUE(Wait::until([view] { return named<QPushButton>(view, QStringLiteral("Drop More")) != nullptr; }));
    EXPECT_TRUE(QFileInfo::exists(file("Smaller/b/IMG_10.jpg")));
    named<QPushButton>(view, QStringLiteral("Drop More"))->click();
    ASSERT_TRUE(Wait::until([] { return zoneShown(); }));
    EXPECT_EQ(dropper()->view(), nullptr);
    // The message from the earlier Raws drop must not come back with the zone.
    EXPECT_TRUE(named<QLabel>(dropper(), QStringLiteral("No JPEGs in what was dropped."))->isHidden());
}

TEST_F(AppDelegateSpaceSaver, EveryEntryOpensTheOneFloatingDropWindowWhichKeepsItsFrame)
{
    // A damaged frame: the window opens centred.
    Defaults::standard().setValue(SpaceSaverDropperPanel::frameKey, QByteArray("not a frame"));
    QAction *item = menuItem({"File", "Space Saver", "Space Saver Dropper..."});
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    HostedWindow *window = SpaceSaverDropperPanel::shared();
    ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(window->windowFlags().testFlags(Qt::Tool | Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window->size(), QSize(600, 560));
    const QRect screen = window->screen()->availableGeometry();
    // The distance adds the offsets across and down, so 20 pixels each way is the most allowed
    // when both are equal.
    EXPECT_LE((window->geometry().center() - screen.center()).manhattanLength(), 40);

    window->move(screen.topLeft() + QPoint(30, 40));
    // The damaged value stays stored until the move is saved, so its change is the sign to wait
    // for.
    ASSERT_TRUE(Wait::until([] {
        return Defaults::standard().dataValue(SpaceSaverDropperPanel::frameKey).value_or(QByteArray()) != "not a frame";
    }));
    QWidget restored;
    // restoreGeometry() returns false for bytes that aren't a saved geometry, so this shows that a
    // usable frame replaced the damaged one.
    EXPECT_TRUE(restored.restoreGeometry(*Defaults::standard().dataValue(SpaceSaverDropperPanel::frameKey)));

    // Closing must only hide the window: the same pointer is used to the end of the test, and the
    // Home tile and the launcher's action must each show it again.
    window->close();
    EXPECT_FALSE(window->isVisible());
    delegate.showHome();
    auto *home = qobject_cast<HomeView *>(qobject_cast<WindowRoot *>(delegate.main().window()->centralWidget())->overlay());
    ASSERT_TRUE(home);
    for (HomeTileView *tile : home->tiles())
        if (tile->tile().title == QLatin1String("Space Saver")) {
            EXPECT_TRUE(tile->isEnabled());
            tile->click();
        }
    EXPECT_TRUE(window->isVisible());
    window->close();
    delegate.performAction(ApplicationBus::spaceSaverAction());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(SpaceSaverDropperPanel::shared(), window) << "one drop window for the process";
}
