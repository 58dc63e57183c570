// Share as the desktop meets it: the photos shown in whatever answers
// org.freedesktop.FileManager1 on the session bus, here a stand-in on the test's own bus,
// and again from the navigator's row, for a desktop that showed nothing the first time.
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/SheetOutput.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/FileManagerStandIn.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Wait.h"

#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

TEST(ShareShow, TheSharesRowShowsThePhotosAgainInTheFileManager)
{
    FileManagerStandIn standIn;
    ASSERT_TRUE(standIn.isRegistered());
    QTemporaryDir dir;
    const QStringList photos{Fixtures::writeJpeg(dir.path(), "A.jpg"), Fixtures::writeJpeg(dir.path(), "B.jpg")};
    // At full size JPEGs are shared as they are, from their own folder.
    Defaults::standard().setValue(QStringLiteral("shareSize"), QStringLiteral("full"));
    // A launch past its first one: no welcome, offer or Home screen in front of the sheet.
    for (const char *shown : {"welcomeShown", "spaceSaverOffered"})
        Defaults::standard().setValue(QString::fromLatin1(shown), true);
    Defaults::standard().setValue(QStringLiteral("showHomeAtLaunch"), false);
    AppDelegate delegate{{"/usr/bin/korvelo"}};
    delegate.showSpaceSaver = [] {};
    delegate.didFinishLaunching();
    MainController &main = delegate.main();
    main.sheetTabs().open({dir.path()}, false, false, false, false);
    ASSERT_TRUE(Wait::until([&] { return main.library() && main.library()->photos().size() == 2; }));

    main.sheetOutput().sharePhotos(QList<int>{0, 1});
    Sidebar *navigator = main.views().navigator;
    ASSERT_TRUE(Wait::until([&] { return !navigator->tasks().isEmpty() && navigator->tasks().first().action; }));
    const TaskRow row = navigator->tasks().first();
    EXPECT_EQ(row.title, "2 photos ready to share");
    EXPECT_EQ(row.detail, dir.path());
    EXPECT_EQ(row.state, TaskRow::State::Done);
    ASSERT_TRUE(Wait::until([&] { return standIn.calls() == 1; }));
    EXPECT_EQ(standIn.shownPaths(), photos);

    QPushButton *show = nullptr;
    ASSERT_TRUE(Wait::until([&] {
        for (QPushButton *button : navigator->findChildren<QPushButton *>())
            if (button->accessibleName() == "Show" && button->isVisible())
                show = button;
        return show != nullptr;
    }));
    QTest::mouseClick(show, Qt::LeftButton);
    EXPECT_TRUE(Wait::until([&] { return standIn.calls() == 2; }));
    EXPECT_EQ(standIn.shownPaths(), photos);
    for (const char *setting : {"shareSize", "showHomeAtLaunch"})
        Defaults::standard().remove(QString::fromLatin1(setting));
}
