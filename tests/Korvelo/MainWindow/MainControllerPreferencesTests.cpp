/*
 * Tests the settings window that a MainController keeps in its panels under the key settings, and
 * how stored settings reach the rest of the program. Stored defaults carry the state: the page
 * last shown, the startup choice and the switch for paired JPEGs. settingsView finds the live
 * view, so a test can tell whether a command kept it or made a new one. The paired JPEG tests
 * write the default first and then post the notice, on which the controller's ImagePipeline takes
 * the new pairs.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/MainWindow/PanelWindows.h"
#include "Korvelo/MainWindow/SettingsPanels.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/SettingsWindow/PreferencesView.h"
#include "Korvelo/SettingsWindow/PreviewPage.h"
#include "Korvelo/SettingsWindow/SettingsSidebar.h"
#include "KorveloCore/Previews/SidecarEdits.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Named.h"
#include "tests/support/TestFiles.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Null when no settings window is open, and also when the window holds some other kind of view.
PreferencesView *settingsView(MainController &controller)
{
    HostedWindow *window = controller.panelWindows().panels.value(QStringLiteral("settings"));
    return window ? qobject_cast<PreferencesView *>(window->view()) : nullptr;
}

} // namespace

TEST(MainControllerPreferences, TheCommandTwiceOpensOneWindowAndAReopenedOneStartsFresh)
{
    MainController controller;
    controller.settingsPanels().showPreferences();
    HostedWindow *first = controller.panelWindows().panels.value(QStringLiteral("settings"));
    ASSERT_TRUE(first);
    // The signal must lead to the same window as the direct call, not to a second one.
    emit controller.preferencesRequested();
    EXPECT_EQ(controller.panelWindows().panels.size(), 1);
    EXPECT_EQ(controller.panelWindows().panels.value(QStringLiteral("settings")), first);
    EXPECT_EQ(first->windowTitle(), "Settings");
    EXPECT_EQ(first->autosaveName(), "KVsettings");
    EXPECT_TRUE(first->isVisible());

    PreferencesView *view = settingsView(controller);
    ASSERT_TRUE(view);
    // Sets up two kinds of state before closing: the page, which a new window takes over, and the
    // search, which it must not.
    view->setPage(SettingsPage::files);
    QTest::keyClicks(view->sidebar()->searchField(), "trash");
    EXPECT_TRUE(view->showsResults());

    QPointer<HostedWindow> closed = first;
    first->close();
    EXPECT_FALSE(controller.panelWindows().panels.contains(QStringLiteral("settings")));
    // Closing takes the key out at once but leaves the window's deletion to a posted event, sent
    // here by hand as no event loop runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());

    controller.settingsPanels().showPreferences();
    PreferencesView *again = settingsView(controller);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->currentPage(), SettingsPage::files) << "the remembered page";
    EXPECT_EQ(again->search(), "");
    EXPECT_FALSE(again->showsResults());
}

// The window is hidden, not closed, so its key stays and the next command must show the same view
// again. A page name written to the defaults meanwhile wins over the page the view had: general
// becomes caching.
TEST(MainControllerPreferences, AStoredPageBringsTheOpenWindowForwardOnIt)
{
    MainController controller;
    controller.settingsPanels().showPreferences();
    PreferencesView *view = settingsView(controller);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->currentPage(), SettingsPage::general);
    controller.panelWindows().panels.value(QStringLiteral("settings"))->hide();

    Defaults::standard().setValue(SettingsPages::paneKey, QStringLiteral("Caching"));
    controller.settingsPanels().showPreferences();
    EXPECT_EQ(settingsView(controller), view) << "the same window";
    EXPECT_TRUE(controller.panelWindows().panels.value(QStringLiteral("settings"))->isVisible());
    EXPECT_EQ(view->currentPage(), SettingsPage::caching);
    EXPECT_FALSE(view->showsResults());
}

TEST(MainControllerPreferences, ResetsAskThroughTheControllersAlerts)
{
    MainController controller;
    QStringList asked;
    // Notes the question and answers 0, the choice that lets the reset go ahead, as the removed
    // default shows.
    controller.windowMessages().setAlertRunner([&asked](const Alert &alert) {
        asked.append(alert.message);
        return 0;
    });
    Defaults::standard().setValue(QStringLiteral("startupOperation"), QStringLiteral("empty"));
    controller.settingsPanels().showPreferences();
    settingsView(controller)->askReset();
    EXPECT_EQ(asked, QStringList({"Reset General?"}));
    EXPECT_FALSE(Defaults::standard().contains(QStringLiteral("startupOperation")));
}

TEST(MainControllerPreferences, TheShortcutsPageOpensTheEditorInItsOwnWindowToo)
{
    // Stored before the window is made, so it opens straight on the page that has the button.
    Defaults::standard().setValue(SettingsPages::paneKey, QStringLiteral("Keyboard Shortcuts"));
    MainController controller;
    controller.settingsPanels().showPreferences();
    PreferencesView *view = settingsView(controller);
    ASSERT_TRUE(view);
    QPushButton *own = withText<QPushButton>(*view->pageContent(), "Open in Its Own Window");
    ASSERT_TRUE(own);
    own->click();
    EXPECT_TRUE(controller.panelWindows().panels.contains(QStringLiteral("shortcuts")));
    EXPECT_TRUE(controller.panelWindows().panels.value(QStringLiteral("settings"))->isVisible()) << "the settings window stays open";
}

namespace {

// A RAW file with its companion JPEG, shown by a controller with its own pipeline.
class PairJPEGSetting : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        raw = touch(QStringLiteral("IMG_1.CR3"), "raw");
        jpeg = Fixtures::writeJpeg(folder(), QStringLiteral("IMG_1.JPG"), {.size = QSize(300, 200), .previewSize = QSize()});
    }

    // Tells the controller to read the switch again; the default must be written before this.
    void post() { Notifications::center().post(SettingsPages::pairJPEGChanged); }

    QString raw;
    QString jpeg;
    MainController controller;
};

} // namespace

TEST_F(PairJPEGSetting, ThePipelineTakesThePairsAfreshAndLoadsAgain)
{
    controller.setLibrary(open());
    ImagePipeline &pipeline = *controller.pipeline();
    // One thumbnail has to be loaded first, or a count of 0 after the change would prove nothing.
    pipeline.requestThumb(jpeg);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pipeline.thumbCount() > 0; }, 20000));

    Defaults::standard().setValue(QStringLiteral("previewPairJPEG"), true);
    post();
    EXPECT_EQ(pipeline.pairJPEG(), (QHash<QString, QString>{{raw, jpeg}}));
    EXPECT_EQ(pipeline.thumbCount(), 0) << "every picture loads again";

    Defaults::standard().setValue(QStringLiteral("previewPairJPEG"), false);
    post();
    EXPECT_TRUE(pipeline.pairJPEG().isEmpty());
}

TEST_F(PairJPEGSetting, WithoutASheetThePairsAreEmpty)
{
    Defaults::standard().setValue(QStringLiteral("previewPairJPEG"), true);
    // Put in by hand, so that the empty map at the end shows a clearing and not pairs that never
    // were.
    controller.pipeline()->setPairJPEG({{raw, jpeg}});
    post();
    EXPECT_TRUE(controller.pipeline()->pairJPEG().isEmpty());
}

// The Lightroom-edits switch can be turned on only while a DNG converter is there to run.
TEST(MainControllerPreferences, TheLightroomEditsSwitchFollowsTheConverter)
{
    QTemporaryDir folder;
    const QString converter = folder.filePath(QStringLiteral("converter"));
    TestFiles::put(converter, "#!/bin/sh\nexit 0\n");
    // The script does nothing; the owner's execute bit is what lets it be run as a program.
    QFile::setPermissions(converter, QFile::permissions(converter) | QFile::ExeOwner);
    for (const bool installed : {false, true}) {
        SidecarEdits::setConverter(installed ? std::optional<QString>(converter) : std::nullopt);
        // A new controller each round, so the page is built after the converter was set or
        // removed.
        MainController controller;
        controller.settingsPanels().showPreferences();
        PreferencesView *view = settingsView(controller);
        ASSERT_TRUE(view);
        view->setPage(SettingsPage::preview);
        PreviewPage *page = view->findChild<PreviewPage *>();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->sidecarEditsToggle()->isEnabled(), installed);
    }
    // The converter is set for the whole process, and this one goes away with the folder.
    SidecarEdits::setConverter(std::nullopt);
}
