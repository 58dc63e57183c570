// The program's questions and launch windows as a window manager stacks them: each one
// belongs to the window it is about, which the window manager keeps it over (its
// transient-for hint), and the launch's windows come one at a time, each once the user has
// answered the one before.
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Common/Windows/Alert.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/Shell/Home/SpaceSaverOffer.h"
#include "Korvelo/Shell/Home/WelcomeWindow.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The window that the window manager is told `window` belongs to (WM_TRANSIENT_FOR), as
// the X server holds it; 0 for none.
quint64 transientFor(const QWidget &window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("WM_TRANSIENT_FOR")});
    if (!xprop.waitForFinished(60000))
        return 0;
    const QRegularExpressionMatch found =
        QRegularExpression(QStringLiteral("window id # (0x[0-9a-f]+)")).match(QString::fromLatin1(xprop.readAllStandardOutput()));
    return found.hasMatch() ? found.captured(1).toULongLong(nullptr, 16) : 0;
}

// Whether the window manager has `over` stacked above `under` (_NET_CLIENT_LIST_STACKING,
// bottom first).
bool stackedAbove(const QWidget &over, const QWidget &under)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    if (!xprop.waitForFinished(60000))
        return false;
    QList<quint64> order;
    const QString listed = QString::fromLatin1(xprop.readAllStandardOutput());
    for (const QRegularExpressionMatch &id : QRegularExpression(QStringLiteral("0x[0-9a-f]+")).globalMatch(listed))
        order.append(id.captured().toULongLong(nullptr, 16));
    const qsizetype above = order.indexOf(quint64(over.winId()));
    const qsizetype below = order.indexOf(quint64(under.winId()));
    return above >= 0 && below >= 0 && above > below;
}

bool shown(const QDialog *window)
{
    return window && window->isVisible();
}

// Shown, framed by the window manager, and kept over `owner`.
void expectOver(QWidget &window, const QWidget &owner, const char *what)
{
    SCOPED_TRACE(what);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(transientFor(window), quint64(owner.winId())) << "belongs to no window";
    EXPECT_TRUE(Wait::until([&] { return stackedAbove(window, owner); })) << "opened behind its window";
}

class DialogsOverTheirWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(photos.isValid());
        for (int i = 1; i <= 3; ++i)
            Fixtures::writeJpeg(photos.path(), QStringLiteral("IMG_%1.JPG").arg(i));
        for (const char *key : {"welcomeShown", "spaceSaverOffered", "cullModeDefault", "cullMode"})
            Defaults::standard().remove(QLatin1String(key));
    }

    QTemporaryDir photos;
};

} // namespace

// A first launch with a folder: the culling question, then the welcome, then the Space
// Saver offer, each alone and each over the main window.
TEST_F(DialogsOverTheirWindow, AFirstLaunchWithAFolderAsksWelcomesAndOffersOneAtATime)
{
    AppDelegate delegate({QStringLiteral("/usr/bin/korvelo"), photos.path()});
    delegate.showSpaceSaver = [] {}; // a Space Saver to offer
    QMainWindow *main = delegate.main().window();
    bool asked = false;
    // The question holds the launch in its own loop: it is answered from there.
    std::function<void()> answer = [&] {
        auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!question) {
            QTimer::singleShot(50, qApp, answer);
            return;
        }
        asked = true;
        EXPECT_FALSE(shown(WelcomeWindow::window())) << "the welcome beside the question";
        EXPECT_FALSE(shown(SpaceSaverOffer::window())) << "the offer beside the question";
        expectOver(*question, *main, "the culling question");
        for (QAbstractButton *button : question->buttons())
            if (button->text() == QStringLiteral("One by One"))
                button->click();
    };
    QTimer::singleShot(0, qApp, answer);
    delegate.didFinishLaunching();
    ASSERT_TRUE(Wait::until([&] { return asked && QApplication::activeModalWidget() == nullptr; }));

    ASSERT_TRUE(Wait::until([] { return shown(WelcomeWindow::window()); })) << "no welcome";
    EXPECT_FALSE(shown(SpaceSaverOffer::window())) << "the offer beside the welcome";
    expectOver(*WelcomeWindow::window(), *main, "the welcome");

    QTest::keyClick(WelcomeWindow::window(), Qt::Key_Return); // Get Started
    ASSERT_TRUE(Wait::until([] { return shown(SpaceSaverOffer::window()); })) << "no offer after the welcome";
    EXPECT_FALSE(shown(WelcomeWindow::window()));
    expectOver(*SpaceSaverOffer::window(), *main, "the Space Saver offer");
    SpaceSaverOffer::window()->hide();
    delegate.willQuit();
}

// A question asked with no window named, as the plug-in's restart notice and the quit
// question are, opens over the window the user works in.
TEST_F(DialogsOverTheirWindow, AQuestionOfNoWindowOpensOverTheOneInUse)
{
    Defaults::standard().setValue(QStringLiteral("welcomeShown"), true);
    Defaults::standard().setValue(QStringLiteral("spaceSaverOffered"), true);
    AppDelegate delegate({QStringLiteral("/usr/bin/korvelo")});
    QMainWindow *main = delegate.main().window();
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    bool seen = false;
    std::function<void()> look = [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(50, qApp, look);
            return;
        }
        seen = true;
        expectOver(*box, *main, "the question");
        box->buttons().first()->click();
    };
    QTimer::singleShot(0, qApp, look);
    Alert{QStringLiteral("Restart Lightroom to use the Korvelo plug-in"), {}, {QStringLiteral("OK")}}.runModal();
    EXPECT_TRUE(seen);
}
