#include "Korvelo/Shell/AppDelegate.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/Shell/Home/AppInfo.h"
#include "Korvelo/Shell/Launch/OpenAtLogin.h"
#include "Korvelo/Shell/OpenAtLoginToggle.h"
#include "Korvelo/Shell/Home/SpaceSaverOffer.h"
#include "Korvelo/Shell/Home/SpaceSaverOfferView.h"
#include "Korvelo/Shell/Home/WelcomeWindow.h"
#include "Platform/Desktop/AutostartEntry.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Fixtures.h"
#include "tests/support/RecordingEditor.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QPushButton *button(QWidget *window, const QString &name)
{
    for (QPushButton *candidate : window->findChildren<QPushButton *>())
        if (candidate->accessibleName() == name)
            return candidate;
    return nullptr;
}

// A fresh account: nothing shown or offered yet, no autostart entry, no window open.
void freshAccount()
{
    Defaults::standard().remove(QStringLiteral("welcomeShown"));
    Defaults::standard().remove(QStringLiteral("spaceSaverOffered"));
    OpenAtLogin::set(false);
    for (QDialog *window : {WelcomeWindow::window(), SpaceSaverOffer::window()})
        if (window)
            window->hide();
}

} // namespace

// One window at a time: the welcome alone, and the offer only once the user has opened a
// sheet of photos.
TEST(LaunchWindows, AFirstLaunchWelcomesThenOffersSpaceSaverOnceAfterTheFirstSheet)
{
    freshAccount();
    QTemporaryDir photos;
    ASSERT_TRUE(photos.isValid());
    Fixtures::writeJpeg(photos.path(), QStringLiteral("IMG_0001.JPG"), {});
    {
        AppDelegate delegate(QStringList{QStringLiteral("/usr/bin/korvelo")});
        delegate.showSpaceSaver = [] {}; // a Space Saver to offer
        delegate.didFinishLaunching();
        QDialog *welcome = WelcomeWindow::window();
        ASSERT_TRUE(welcome);
        EXPECT_TRUE(welcome->isVisible());
        EXPECT_EQ(welcome->windowTitle(), QStringLiteral("Welcome"));
        EXPECT_EQ(Defaults::standard().boolValue(QStringLiteral("welcomeShown")), true);
        EXPECT_FALSE(SpaceSaverOffer::window() && SpaceSaverOffer::window()->isVisible());

        QTest::keyClick(welcome, Qt::Key_Return);
        EXPECT_FALSE(welcome->isVisible());
        QApplication::processEvents();
        EXPECT_FALSE(SpaceSaverOffer::window() && SpaceSaverOffer::window()->isVisible())
            << "no second window before any work";

        delegate.main().sheetTabs().open({photos.path()}, true, false, false, false);
        ASSERT_TRUE(Wait::until([] { return SpaceSaverOffer::window() && SpaceSaverOffer::window()->isVisible(); }))
            << "the offer once the first sheet is open";
        QDialog *offer = SpaceSaverOffer::window();
        EXPECT_EQ(offer->width(), 620);

        QTest::keyClick(offer, Qt::Key_Return); // accepts
        EXPECT_FALSE(offer->isVisible());
        EXPECT_TRUE(QFile::exists(AutostartEntry::path(OpenAtLogin::entryFileName)));
        delegate.willQuit();
    }

    OpenAtLoginToggle toggle;
    toggle.show();
    EXPECT_TRUE(toggle.toggle()->isChecked());
    toggle.toggle()->click();
    EXPECT_FALSE(QFile::exists(AutostartEntry::path(OpenAtLogin::entryFileName)));

    // The second launch: no welcome, and the offer was used up.
    AppDelegate second(QStringList{QStringLiteral("/usr/bin/korvelo")});
    second.didFinishLaunching();
    EXPECT_FALSE(WelcomeWindow::window() && WelcomeWindow::window()->isVisible());
    EXPECT_FALSE(SpaceSaverOffer::window() && SpaceSaverOffer::window()->isVisible());
    second.willQuit();
}

// With the welcome seen, the offer comes once the main window's first frame is on the
// screen, not before it.
TEST(LaunchWindows, WithoutTheWelcomeTheOfferFollowsTheMainWindowsFirstFrame)
{
    freshAccount();
    Defaults::standard().setValue(QStringLiteral("welcomeShown"), true);
    AppDelegate delegate(QStringList{QStringLiteral("/usr/bin/korvelo")});
    delegate.didFinishLaunching();
    EXPECT_FALSE(SpaceSaverOffer::window() && SpaceSaverOffer::window()->isVisible());
    ASSERT_TRUE(Wait::until([] { return SpaceSaverOffer::window() && SpaceSaverOffer::window()->isVisible(); }));
    EXPECT_EQ(Defaults::standard().boolValue(QStringLiteral("spaceSaverOffered")), true);
    SpaceSaverOffer::window()->hide();
    delegate.willQuit();
}

// Without a Space Saver in the program, the welcome leads to nothing, and the offer waits
// unspent for a version that has one.
TEST(LaunchWindows, NoSpaceSaverOfferWithoutASpaceSaver)
{
    freshAccount();
    AppDelegate delegate(QStringList{QStringLiteral("/usr/bin/korvelo")});
    delegate.showSpaceSaver = nullptr; // as in a build without Space Saver
    delegate.didFinishLaunching();
    QDialog *welcome = WelcomeWindow::window();
    ASSERT_TRUE(welcome && welcome->isVisible());
    QTest::keyClick(welcome, Qt::Key_Return);
    EXPECT_FALSE(welcome->isVisible());
    EXPECT_FALSE(SpaceSaverOffer::window() && SpaceSaverOffer::window()->isVisible());
    EXPECT_EQ(Defaults::standard().boolValue(QStringLiteral("spaceSaverOffered")), std::nullopt);
    delegate.willQuit();
}

TEST(LaunchWindows, TheOfferIsNotShownWhenTheProgramOpensAtLoginAlready)
{
    freshAccount();
    OpenAtLogin::set(true);
    SpaceSaverOffer::showIfNotOffered();
    EXPECT_FALSE(SpaceSaverOffer::window() && SpaceSaverOffer::window()->isVisible());
    EXPECT_EQ(Defaults::standard().boolValue(QStringLiteral("spaceSaverOffered")), true);
    OpenAtLogin::set(false);
}

TEST(LaunchWindows, ARefusedRegistrationKeepsTheOfferOpenWithTheReason)
{
    freshAccount();
    const QString autostart = QFileInfo(AutostartEntry::path(OpenAtLogin::entryFileName)).path();
    QDir(autostart).removeRecursively();
    QFile blocker(autostart); // a file in the folder's place stops even root
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    SpaceSaverOffer::showIfNotOffered();
    QDialog *offer = SpaceSaverOffer::window();
    ASSERT_TRUE(offer && offer->isVisible());
    button(offer, QStringLiteral("That's handy, I'll have that available at login"))->click();
    EXPECT_TRUE(offer->isVisible());
    auto *view = offer->findChild<SpaceSaverOfferView *>();
    EXPECT_FALSE(view->problem().isEmpty());

    // Closed and shown again: the same window, still saying why.
    button(offer, QStringLiteral("No thanks, I'll use it from the menu"))->click();
    EXPECT_FALSE(offer->isVisible());
    SpaceSaverOffer::show();
    EXPECT_EQ(SpaceSaverOffer::window(), offer);
    EXPECT_FALSE(view->problem().isEmpty());
    ASSERT_TRUE(QFile::remove(autostart));
    offer->hide();
}

TEST(LaunchWindows, TheCloseBoxOnlyClosesTheWelcome)
{
    freshAccount();
    WelcomeWindow::show({});
    WelcomeWindow::window()->close();
    EXPECT_FALSE(SpaceSaverOffer::window() && SpaceSaverOffer::window()->isVisible());
    WelcomeWindow::show({}); // Help › Welcome to Korvelo
    EXPECT_TRUE(WelcomeWindow::window()->isVisible());
    WelcomeWindow::window()->hide();
}

// The addresses reach the desktop's browser and mail program (the recording one, set up
// before the desktop's applications are first read).
TEST(AppInfo, OpensTheSiteTheGuideAndASupportMessage)
{
    QTemporaryDir tools;
    const QString log = tools.filePath(QStringLiteral("opened.log"));
    RecordingEditor::install(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications"),
                             tools.path(), log, "%u", {},
                             {QStringLiteral("x-scheme-handler/https"), QStringLiteral("x-scheme-handler/mailto")});
    ASSERT_FALSE(AppInfo::guide()); // the test build ships no guide
    EXPECT_EQ(AppInfo::openGuide(), std::nullopt);
    QCoreApplication::setApplicationVersion(QStringLiteral("2.1"));
    EXPECT_EQ(AppInfo::writeToUs(), std::nullopt);
    QCoreApplication::setApplicationVersion(QString());
    ASSERT_TRUE(Wait::until([&] { return RecordingEditor::starts(log).size() == 2; }));
    QList<QStringList> starts = RecordingEditor::starts(log);
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (QList<QStringList>{{QStringLiteral("https://korvelo.app")},
                                          {QStringLiteral("mailto:support@korvelo.app?subject=Korvelo%202.1")}}));
    EXPECT_EQ(AppInfo::supportMessage(QString())->toString(QUrl::FullyEncoded), QStringLiteral("mailto:support@korvelo.app?subject=Korvelo%20"));
    EXPECT_EQ(AppInfo::siteDomain(), QStringLiteral("korvelo.app"));
}

// With no browser or mail program on the desktop, the sentence to show names what is
// missing and the address, for the user to take elsewhere.
TEST(AppInfo, SaysWhatIsMissingAndTheAddressWhenNothingOpensIt)
{
    EXPECT_EQ(AppInfo::openGuide(), QStringLiteral("No web browser on this desktop opened https://korvelo.app."));
    EXPECT_EQ(AppInfo::writeToUs(), QStringLiteral("No mail program on this desktop opened support@korvelo.app."));
}