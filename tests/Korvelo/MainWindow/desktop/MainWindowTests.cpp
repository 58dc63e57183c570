// The main window as a user meets it, on a real X server: folders opened through the empty
// sheet, tabs switched and closed, and the session saved and brought back.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/CullKeys.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SheetChrome/EmptySheet.h"
#include "Korvelo/SheetChrome/SheetTabBar.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/RecentDocuments.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Drives a whole MainController through its window, grid, tabs and dialogs, and checks the outcome
// both in the widgets and in the files on disk. Each test fills folders under a temporary root,
// gets a shown controller with one empty tab and opens the folders there, by the empty sheet's
// button or directly through the sheet tabs. Questions that block in a loop of their own are
// answered by a timer, which has to be armed before the step that raises them. Grid cells and
// library photos are numbered separately, so tests that compare the two translate or go by file
// path.
class MainWindowDesktop : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    // `count` small real JPEGs in the folder `name`.
    QString jpegs(const QString &name, int count)
    {
        // Encoded once and shared by all tests, so every JPEG has the same bytes and only the
        // names tell the photos apart.
        static const QByteArray bytes = Fixtures::encodeJpeg(QSize(64, 48), Qt::darkCyan);
        const QString folder = root.filePath(name);
        for (int i = 1; i <= count; ++i)
            TestFiles::put(folder + QString("/IMG_%1.JPG").arg(i, 4, 10, QChar('0')), bytes);
        return folder;
    }

    // `count` RAW files (by name: their metadata goes to sidecars) in the folder `name`.
    QString raws(const QString &name, int count)
    {
        const QString folder = root.filePath(name);
        // The content is just the word "raw", no decodable picture, so these folders suit tests of
        // selection, scrolling and sidecars, not of images.
        for (int i = 1; i <= count; ++i)
            TestFiles::put(folder + QString("/IMG_%1.CR3").arg(i, 4, 10, QChar('0')), "raw");
        return folder;
    }

    static std::unique_ptr<MainController> shownController()
    {
        auto controller = std::make_unique<MainController>();
        controller->sheetTabs().newTab();
        controller->window()->show();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
        return controller;
    }

    // Answers the folder dialog that is up with `folder`.
    static void chooseInDialog(const QString &folder)
    {
        // Runs after the click that opened the dialog has returned, so it works only for a dialog
        // that does not block its caller. A failed ASSERT here leaves this helper alone; the
        // calling test goes on.
        ASSERT_TRUE(Wait::until([] { return qobject_cast<QFileDialog *>(QApplication::activeModalWidget()); }));
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        dialog->selectFile(folder);
        // accept is protected in QFileDialog but public in QDialog, hence the cast; the call is
        // virtual and still reaches the file dialog's own version.
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept, as the Open button does
    }

    // Presses `button` of the next question as soon as it is up (it runs its own loop).
    void answerQuestion(const QString &button)
    {
        // A blocking question keeps the test from running its next line, but its loop still
        // delivers timer events, so a timer can press the button from inside. It looks every 20 ms
        // and does nothing until a message box is the active modal widget.
        auto *watch = new QTimer;
        QObject::connect(watch, &QTimer::timeout, watch, [=, this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Kept before the click, since the box may be gone once it is answered. The test reads
            // it afterwards to check the wording.
            question = box->text();
            for (QAbstractButton *candidate : box->buttons())
                if (candidate->text() == button)
                    candidate->click();
            // deleteLater, because the timer is still running its own timeout handler here. It
            // goes after the first box met, even if no button had the wanted text, so one call
            // answers one question at most.
            watch->deleteLater();
        });
        watch->start(20);
    }

    static QPoint scrollOf(const MainController &controller)
    {
        return {controller.grid()->horizontalScrollBar()->value(), controller.grid()->verticalScrollBar()->value()};
    }

    QTemporaryDir root;
    QString question;
};

// A launch makes the engines of the faces the first frame sets its words in while it waits
// for the icon theme: a face the window shows that is not among them would be made after,
// on the way to the first frame.
TEST_F(MainWindowDesktop, EveryFaceOfTheFirstFramesWordsIsMadeAheadByTheLaunch)
{
    const std::unique_ptr<MainController> controller = shownController();
    QSet<QString> madeAhead{QApplication::font().key()};
    // A font from the list may set only some attributes; resolving it against the application font
    // fills in the rest, as a widget's own font has them. Without that the keys could differ for
    // the same face.
    for (const QFont &font : MainController::firstWindowFonts())
        madeAhead.insert(font.resolve(QApplication::font()).key());

    int words = 0;
    for (QWidget *widget : controller->window()->findChildren<QWidget *>()) {
        const auto *label = qobject_cast<QLabel *>(widget);
        const auto *button = qobject_cast<QAbstractButton *>(widget);
        const auto *field = qobject_cast<QLineEdit *>(widget);
        // Only labels and buttons with text and fields with a placeholder count as words. Other
        // widgets may carry a font that never draws anything in the first frame.
        const bool showsWords = (label && !label->text().isEmpty()) || (button && !button->text().isEmpty()) ||
                                (field && !field->placeholderText().isEmpty());
        if (!showsWords || !widget->isVisible())
            continue;
        ++words;
        EXPECT_TRUE(madeAhead.contains(widget->font().key()))
            << widget->metaObject()->className() << " " << widget->accessibleName().toStdString() << ": "
            << widget->font().key().toStdString();
    }
    // Guards against an empty pass: if the window showed next to no words, the loop would have had
    // nothing to compare.
    EXPECT_GT(words, 5);
}

TEST_F(MainWindowDesktop, AFolderOpenedFromTheEmptySheetBecomesATabAndOpeningItAgainSelectsIt)
{
    const QString photos = jpegs("Ceremony", 300);
    const std::unique_ptr<MainController> controller = shownController();
    ASSERT_TRUE(controller->views().emptySheet->isVisible());

    // Armed before the folder is chosen: the question blocks in its own loop, so nothing after it
    // could run to answer it.
    answerQuestion("One by One");
    QTest::mouseClick(controller->views().emptySheet->openButton(), Qt::LeftButton);
    chooseInDialog(photos);
    ASSERT_TRUE(Wait::until([&] { return controller->library() != nullptr; }));
    EXPECT_EQ(question, "How do you want to cull Ceremony?");
    EXPECT_EQ(controller->sheetDataSource().numberOfItems(), 300);
    EXPECT_TRUE(controller->grid()->isVisible());
    EXPECT_FALSE(controller->views().emptySheet->isVisible());
    EXPECT_FALSE(controller->grid()->visibleItems().isEmpty());
    EXPECT_EQ(controller->window()->windowTitle(), "Ceremony");
    EXPECT_EQ(controller->views().tabBar->titles(), QStringList{"Ceremony"});
    EXPECT_EQ(Defaults::standard().stringValue("lastFolder"), photos);
    EXPECT_TRUE(TestFiles::contents(RecentDocuments::file()).contains(QUrl::fromLocalFile(photos).toEncoded()));

    // The new empty tab has index 1. Opening the same folder from it must go back to tab 0 and
    // leave the empty tab in place, so the count stays 2. No answer is armed for this round, as no
    // question is expected.
    controller->sheetTabs().newTab();
    ASSERT_EQ(controller->sheetTabs().currentTab(), 1);
    QTest::mouseClick(controller->views().emptySheet->openButton(), Qt::LeftButton);
    chooseInDialog(photos);
    EXPECT_TRUE(Wait::until([&] { return controller->sheetTabs().currentTab() == 0; }));
    EXPECT_EQ(controller->sheetTabs().tabs().size(), 2);
    EXPECT_EQ(controller->views().tabBar->selected(), 0);
}

// Another program deletes and adds photos while the sheet shows: one update brings the grid
// in step and the chosen photos stay chosen.
TEST_F(MainWindowDesktop, PhotosDeletedAndAddedByAnotherProgramShowAfterOneUpdate)
{
    const QString photos = jpegs("Reception", 40);
    const std::unique_ptr<MainController> controller = shownController();
    controller->sheetTabs().open({photos}, false, false, false, false);
    controller->grid()->setSelection({10});
    // The path is kept, not the index: two photos leave the folder and two come in, so the same
    // photo may have another index after the update.
    const QString chosen = controller->library()->photos().at(controller->sheetTargets().selectedPhotos().first()).url();
    int updates = 0;
    QObject::connect(&controller->folderChanges(), &FolderChanges::folderChangesApplied, [&] { ++updates; });

    // Two photos go and two come, so the total is 40 before and after. The count alone cannot show
    // that anything happened; the names checked at the end do.
    const QString script = "rm IMG_0001.JPG IMG_0002.JPG && cp IMG_0003.JPG NEW_0001.JPG && cp IMG_0003.JPG NEW_0002.JPG";
    // execute blocks without running the event loop, so all four changes are on disk before the
    // test handles events again and waits for the update.
    ASSERT_EQ(QProcess::execute("sh", {"-c", "cd '" + photos + "' && " + script}), 0);

    ASSERT_TRUE(Wait::until([&] { return updates == 1; }));
    EXPECT_EQ(controller->sheetDataSource().numberOfItems(), 40);
    EXPECT_TRUE(controller->grid()->isVisible());
    const QList<int> selected = controller->sheetTargets().selectedPhotos();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(controller->library()->photos().at(selected.first()).url(), chosen);
    QStringList names;
    for (const Photo &photo : controller->library()->photos())
        names.append(QFileInfo(photo.url()).fileName());
    EXPECT_TRUE(names.contains("NEW_0002.JPG"));
    EXPECT_FALSE(names.contains("IMG_0001.JPG"));
}

TEST_F(MainWindowDesktop, TabsKeepTheirSelectionAndScrollAndAClosedTabKeepsItsRating)
{
    // 400 photos make the grid much taller than its window. The check that the first scroll is
    // above 0 confirms it, for at 0 a lost position would look the same as a kept one.
    const QString first = raws("First", 400);
    const QString second = raws("Second", 400);
    const std::unique_ptr<MainController> controller = shownController();
    controller->sheetTabs().open({first}, false, false, false, false);
    controller->grid()->setSelection({3, 250});
    controller->grid()->verticalScrollBar()->setValue(controller->grid()->verticalScrollBar()->maximum() / 2);
    const QPoint firstScroll = scrollOf(*controller);
    ASSERT_GT(firstScroll.y(), 0);

    // The true in third place gives the folder a tab of its own, at index 1, instead of the
    // current tab. It has to start at the top with nothing selected, taking nothing over from the
    // first.
    controller->sheetTabs().open({second}, false, true, false, false);
    EXPECT_EQ(scrollOf(*controller), QPoint(0, 0));
    EXPECT_TRUE(controller->grid()->selectedItems().isEmpty());
    controller->grid()->setSelection({7});
    controller->grid()->verticalScrollBar()->setValue(controller->grid()->verticalScrollBar()->maximum());
    const QPoint secondScroll = scrollOf(*controller);

    // Both tabs are visited again after both were changed, so a state shared between them or
    // overwritten by the other shows up here.
    controller->sheetTabs().selectTab(0);
    EXPECT_EQ(controller->grid()->selectedItems(), (QList<int>{3, 250}));
    EXPECT_EQ(scrollOf(*controller), firstScroll);
    controller->sheetTabs().selectTab(1);
    EXPECT_EQ(controller->grid()->selectedItems(), QList<int>{7});
    EXPECT_EQ(scrollOf(*controller), secondScroll);

    const std::shared_ptr<Library> library = controller->library();
    // Indexes start at 0 and file names at 1, so photo 7 is IMG_0008.
    library->update(QList<int>{7}, [](Photo &photo) { photo.setRating(3); });
    controller->sheetTabs().closeTab(1);
    // Read straight after closeTab with no waiting, so closing has to have written the rating by
    // the time it returns. The test still holds the library, so the write cannot depend on the
    // library being destroyed. Just one sidecar may exist: the unrated photos get none.
    const QStringList sidecars = QDir(second).entryList({"*.XMP"});
    ASSERT_EQ(sidecars, QStringList{"IMG_0008.XMP"});
    EXPECT_TRUE(TestFiles::contents(second + "/IMG_0008.XMP").contains("xmp:Rating=\"3\""));
}

TEST_F(MainWindowDesktop, ASavedSessionComesBackInOrderOnTheSheetShownSkippingARemovedFolder)
{
    const QString one = jpegs("One", 3);
    // Nested itself holds no photos, only its subfolder does. The two items counted at the end
    // therefore appear only if the session brings back the subfolder setting too.
    const QString nested = root.filePath("Nested");
    jpegs("Nested/Inside", 2);
    const QString three = jpegs("Three", 3);
    const QString gone = jpegs("Gone", 3);
    {
        // The block ends the first controller before the second is made, as if the program had
        // quit and been started again.
        const std::unique_ptr<MainController> controller = shownController();
        controller->sheetTabs().open({one}, false, false, false, false);
        controller->sheetTabs().newTab();
        controller->sheetTabs().selectTab(0);
        controller->sheetTabs().open({nested}, false, true, true, false);
        controller->sheetTabs().open({three}, false, true, false, false);
        controller->sheetTabs().open({gone}, false, true, false, false);
        // An untitled tab before the shown one: it is not saved, and must not shift the
        // sheet that comes back.
        controller->sheetTabs().selectTab(2);
        ASSERT_EQ(controller->views().tabBar->titles(),
                  (QStringList{"One", "Open Folder", "Nested + subfolders", "Three", "Gone"}));
        controller->window()->close();
    }
    // Removed between the two runs, so the session names a folder that no longer exists when it is
    // restored.
    ASSERT_TRUE(QDir(gone).removeRecursively());

    const std::unique_ptr<MainController> controller = shownController();
    ASSERT_TRUE(controller->sheetTabs().restoreSession());
    EXPECT_EQ(controller->views().tabBar->titles(), (QStringList{"One", "Nested + subfolders", "Three"}));
    // Nested was tab 2 when the session was saved. The untitled tab before it is dropped, so it
    // comes back as tab 1; a restored 2 would select Three.
    EXPECT_EQ(controller->sheetTabs().currentTab(), 1);
    EXPECT_TRUE(controller->library()->isRecursive());
    EXPECT_EQ(controller->sheetDataSource().numberOfItems(), 2);
}

// While the loupe shows, the commands address its one photo only when the preview window is
// the active window; with the main window active they go to the grid's selection.
TEST_F(MainWindowDesktop, TheLoupeTakesTheCommandsOnlyWhileThePreviewWindowIsActive)
{
    auto controller = shownController();
    controller->setQuiet(true);
    controller->sheetTabs().open({jpegs("loupe", 3)}, false, false, false, false);
    ASSERT_TRUE(Wait::until([&] { return controller->library()->isMetadataReady(); }));
    // Maps grid cells to library photos: the selection and the double click speak of cells, the
    // command targets of photos, so the expected targets are looked up here.
    const QList<int> shown = controller->library()->visible();
    controller->grid()->setSelection({1, 2});
    // The loupe opens on cell 0, which is outside the selection of cells 1 and 2. The two possible
    // targets thus share no photo, and a command sent to the wrong one cannot go unnoticed.
    controller->grid()->onDoubleClick(0); // the loupe on the first cell
    ASSERT_EQ(controller->place().mode(), MainController::Mode::loupe);

    controller->window()->activateWindow();
    // An X server hands over activation some time after the request, so asking which window is
    // active without waiting could give the old answer.
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    EXPECT_FALSE(controller->cullKeys().previewKey());
    EXPECT_EQ(controller->cullKeys().targets(), (QList<int>{shown[1], shown[2]}));

    QWidget *preview = controller->preview();
    preview->show();
    preview->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(preview));
    EXPECT_TRUE(controller->cullKeys().previewKey());
    EXPECT_EQ(controller->cullKeys().targets(), QList<int>{shown[0]});
    EXPECT_EQ(controller->sheetTargets().opPhotos(), QList<int>{shown[0]});
    controller->sheetTargets().selectAll();
    EXPECT_EQ(controller->grid()->selectedItems(), (QList<int>{1, 2})) << "Select All leaves the grid alone";

    controller->sheetTargets().selectTagged();
    EXPECT_EQ(controller->place().mode(), MainController::Mode::grid) << "Select Tagged leaves the loupe, whichever window is active";
    // No photo was tagged in this test, so the earlier selection has to be replaced by an empty
    // one rather than left standing.
    EXPECT_TRUE(controller->grid()->selectedItems().isEmpty());
}

} // namespace
