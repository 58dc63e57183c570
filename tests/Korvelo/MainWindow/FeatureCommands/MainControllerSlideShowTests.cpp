// The slide show from the sheet: its sheet's Start plays every photo the sheet shows, the
// tag and rating keys change the photos on the sheet, and a new show replaces a running one.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/MainWindow/FeatureCommands/SlideShowCommand.h"
#include "Korvelo/Output/SlideShowController.h"
#include "Korvelo/Output/SlideShowSettingsView.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Named.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

class MainControllerSlideShow : public LibraryTest
{
protected:
    void TearDown() override
    {
        Defaults::standard().remove(QStringLiteral("slideShow"));
        LibraryTest::TearDown();
    }

    // Starts a show from the sheet as the user does; the show on screen.
    SlideShowController *start()
    {
        SlideShowCommand(controller.commandNeighbours()).slideShow();
        auto *sheet = controller.window()->findChild<SlideShowSettingsView *>();
        if (!sheet)
            return nullptr;
        named<QPushButton>(sheet, QStringLiteral("Start"))->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto shows = controller.window()->findChildren<SlideShowController *>();
        return shows.size() == 1 ? shows.first() : nullptr;
    }

    GridView grid;
    MainController controller;
};

} // namespace

TEST_F(MainControllerSlideShow, KeysInTheShowTagAndRateThePhotosOnTheSheet)
{
    for (const char *name : {"A.jpg", "B.jpg", "C.jpg"})
        Fixtures::writeJpeg(folder(), name);
    controller.setGrid(&grid);
    controller.setLibrary(open());
    grid.reloadData();
    SlideShowController *show = start();
    ASSERT_TRUE(show);
    EXPECT_EQ(show->order().size(), 3) << "no photo chosen: every photo the sheet shows";
    const int first = show->current();
    QTest::keyClick(show, Qt::Key_T);
    QTest::keyClick(show, Qt::Key_4);
    EXPECT_TRUE(controller.library()->photos().at(first).isTagged());
    EXPECT_EQ(controller.library()->photos().at(first).rating(), 4);
    QTest::keyClick(show, Qt::Key_T);
    EXPECT_FALSE(controller.library()->photos().at(first).isTagged()) << "t turns the tag back off";

    const QPointer<SlideShowController> running(show);
    SlideShowController *second = start();
    ASSERT_TRUE(second) << "the new show is the only one";
    EXPECT_FALSE(running);
    second->end();
}
