#include "Korvelo/Selects/LiveRequests/LiveRequestCommand.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/CullPace.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/Selects/LiveRequests/LiveRequestView.h"
#include "KorveloCore/Selects/LiveRequestSend.h"
#include "KorveloCore/Selects/ProjectSelects.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The command on the real main window over a project's card folder of real files; alerts
// are noted, not shown.
class LiveRequestCommandTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QDir(LightroomLink::folder()).removeRecursively();
        QDir(LiveRequests::folder()).removeRecursively();
        project.name = QStringLiteral("Summit");
        project.folder = root.filePath("Summit");
        for (const char *name : {"A.JPG", "B.JPG", "C.JPG"})
            TestFiles::put(card() + u'/' + QLatin1String(name), QByteArray("photo ") + name);
        TestFiles::put(root.filePath("Loose/D.JPG"), "loose");
        project.save();
        controller.windowMessages().setAlertRunner([this](const Alert &alert) {
            alerts.append(alert.message);
            return 0;
        });
        Beep::setListener([this] { ++beeps; });
    }
    void TearDown() override
    {
        Beep::setListener({});
        for (QDialog *sheet : controller.window()->findChildren<QDialog *>())
            delete sheet;
        QDir(LightroomLink::folder()).removeRecursively();
        QDir(LiveRequests::folder()).removeRecursively();
    }

    QString card() const { return root.filePath("Summit/Day 1/Batch1/Card"); }

    void openSheet(const QString &folder, int photos)
    {
        controller.sheetTabs().open({folder}, false, false, false, false);
        ASSERT_TRUE(Wait::until([&] { return controller.library() && controller.library()->visible().size() == photos; }));
    }

    // Sends the selected photos with the sheet as it opens.
    void sendSelected()
    {
        LiveRequestCommand(controller.selectsHost()).send();
        LiveRequestView *view = sheetView();
        ASSERT_TRUE(view);
        for (QPushButton *button : view->findChildren<QPushButton *>())
            if (button->accessibleName() == QStringLiteral("Send"))
                button->click();
        ASSERT_TRUE(Wait::until([&] { return controller.windowMessages().banner().shown; }));
    }

    LiveRequestView *sheetView() const
    {
        const QList<LiveRequestView *> views = controller.window()->findChildren<LiveRequestView *>();
        return views.isEmpty() ? nullptr : views.first();
    }

    QTemporaryDir root;
    Project project;
    MainController controller;
    QStringList alerts;
    int beeps = 0;
};

TEST_F(LiveRequestCommandTest, SelectedPhotosAreCopiedRecordedMarkedAndAnnounced)
{
    openSheet(card(), 3);
    controller.sheetTargets().selectCells({0, 2});
    LiveRequestCommand(controller.selectsHost()).send();
    LiveRequestView *view = sheetView();
    ASSERT_TRUE(view);
    QTest::keyClicks(view->findChild<QLineEdit *>(), QStringLiteral(" Speakers/Stage "));
    for (QPushButton *button : view->findChildren<QPushButton *>())
        if (button->accessibleName() == QStringLiteral("Send"))
            button->click();

    ASSERT_TRUE(Wait::until([&] { return controller.windowMessages().banner().shown; }));
    const LiveRequests::Store store = LiveRequests::load(ProjectSelects::key(project));
    ASSERT_EQ(store.requests.size(), 1);
    const LiveRequests::Request &request = store.requests.first();
    EXPECT_EQ(request.number, 1);
    EXPECT_EQ(request.name, QStringLiteral("Speakers-Stage"));
    const QString selects = root.filePath("Summit/Day 1/Batch1/Selects/");
    EXPECT_EQ(request.selects, QStringList({selects + "A.JPG", selects + "C.JPG"}));
    EXPECT_EQ(TestFiles::contents(selects + "C.JPG"), "photo C.JPG");
    EXPECT_EQ(controller.sheetDataSource().sentToLiveRequests().size(), 2);
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(),
              "2 sent to Live-Requests \u203A " + request.title() + " (in Lightroom when you open the catalogue)");
    EXPECT_EQ(QDir(LightroomLink::jobsFolder()).entryList({QStringLiteral("*.job")}, QDir::Files).size(), 1);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
}

TEST_F(LiveRequestCommandTest, AfterAJumpAwayTheGridGoesBackToWhereCullingStopped)
{
    for (int i = 0; i < 12; ++i)
        TestFiles::put(card() + QStringLiteral("/M%1.JPG").arg(i, 2, 10, QLatin1Char('0')), "more");
    openSheet(card(), 15);
    controller.cullPace().noteCullPosition(1);
    controller.cullPace().noteCullPosition(13);
    ASSERT_EQ(controller.cullPace().jumpedFrom(), 1);
    controller.sheetTargets().selectCells({13});

    sendSelected();
    const std::shared_ptr<Library> library = controller.library();
    const QString back = QFileInfo(library->photos().at(library->visible().at(1)).url()).fileName();
    EXPECT_TRUE(controller.windowMessages().banner().text.endsWith("; back to " + back))
        << controller.windowMessages().banner().text.toStdString();
    EXPECT_EQ(controller.grid()->selectedItems(), QList<int>{1});
    EXPECT_EQ(controller.place().position(), 1);
    EXPECT_EQ(controller.cullPace().jumpedFrom(), std::nullopt);
}

TEST_F(LiveRequestCommandTest, APhotoGoneBeforeSendIsReportedAndNothingIsRecorded)
{
    openSheet(card(), 3);
    controller.sheetTargets().selectCells({1});
    LiveRequestCommand(controller.selectsHost()).send();
    LiveRequestView *view = sheetView();
    ASSERT_TRUE(view);
    ASSERT_TRUE(QFile::remove(controller.library()->photos().at(controller.library()->visible().at(1)).url()));
    for (QPushButton *button : view->findChildren<QPushButton *>())
        if (button->accessibleName() == QStringLiteral("Send"))
            button->click();

    ASSERT_TRUE(Wait::until([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Not sent: 1 file couldn't be copied to Selects")});
    EXPECT_TRUE(LiveRequests::load(ProjectSelects::key(project)).requests.isEmpty());
    EXPECT_FALSE(controller.windowMessages().banner().shown);
    EXPECT_FALSE(QFileInfo::exists(project.folder + QStringLiteral("/Live-Requests")));
}

TEST_F(LiveRequestCommandTest, NothingChosenBeepsAndALooseFolderIsRefused)
{
    openSheet(card(), 3);
    controller.sheetTargets().selectCells({});
    LiveRequestCommand(controller.selectsHost()).send();
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(sheetView());

    openSheet(root.filePath("Loose"), 1);
    controller.sheetTargets().selectCells({0});
    LiveRequestCommand(controller.selectsHost()).send();
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Live-Requests are for event projects")});
    EXPECT_FALSE(sheetView());
}

} // namespace
