/*
 * Drives drops, pastes, drags and trashing through a MainController on real folders, then checks
 * the bytes on disk, the photos the sheet lists and the text the user gets. A test writes its
 * files, opens a folder as the sheet, sets the answers to the alerts it expects and starts the
 * operation. Copies and moves report later through fileTaskFinished, so they run inside
 * finishes(); refusals, trashing and drops with nothing to copy are checked as soon as the call
 * returns. Drops enter either as Qt events, which also test the widgets' acceptance, or as direct
 * calls to FolderChanges.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/MainWindow/PhotoDrag.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/Navigator/NavigatorModel.h"
#include "Korvelo/Navigator/NavigatorTree.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "Korvelo/SheetChrome/SheetContainer.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/support/TmpfsMount.h"
#include "tests/support/Wait.h"

#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

#include <sys/stat.h>

namespace {

// Files brought into a sheet's folder by drops and pastes, and the sheet's own files
// copied and trashed, on real folders; the alerts are answered by the test.
class MainControllerFileIntake : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // Each alert is recorded before it is answered, so a test can also check the ones it set
        // no answer for. The first entry whose text begins the message wins, and entries are not
        // used up. Without a match the answer is 0, which in these tests goes ahead, skips an
        // identical file or keeps both; 1 cancels or replaces.
        controller.windowMessages().setAlertRunner([this](const Alert &alert) {
            alerts.append(alert);
            for (const auto &[start, answer] : answers)
                if (alert.message.startsWith(start))
                    return answer;
            return 0;
        });
    }

    void TearDown() override
    {
        // The settings outlive a test. A neverWarnDelete left behind would silence the first
        // question in the next deletion test.
        for (const char *key : {"cullMode", "cullModeDefault", "lastFolder", "neverWarnDelete"})
            Defaults::standard().remove(key);
        LibraryTest::TearDown();
    }

    static QByteArray read(const QString &path)
    {
        // A file that cannot be opened gives a text of its own, so it cannot pass for an empty
        // file in a comparison.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        // Missing parent folders are made on the way, so tests name only files. A failed ASSERT
        // below leaves this helper, not the test that called it.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QStringList everything(const QString &folder)
    {
        // Hidden and special entries are listed too, so a partial copy under a hidden name would
        // fail a comparison. Folders are left out. The order is by name with capitals before small
        // letters, which puts img.jpg after README.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // Runs a drop or paste to its report.
    bool finishes(const std::function<void()> &start)
    {
        // The spy listens before start() runs, so a report sent from within the call is counted as
        // well. If none comes in time, the result is false.
        QSignalSpy finished(&controller.folderChanges(), &FolderChanges::fileTaskFinished);
        start();
        return Wait::until([&] { return finished.size() == 1; });
    }

    // A drop as the program's own widgets receive it from the system: the application
    // sends the move and the drop to the widget that took the drag's entry.
    static bool deliver(QWidget *target, QPoint at, const QMimeData &data, Qt::KeyboardModifiers keys = {})
    {
        // The drag proposes a copy throughout, though some tests expect a move: the program has to
        // choose by drive and keys, not by this proposal.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(target, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, keys);
        // Starts out refused, so that acceptance can come only from the widget's handler.
        drop.ignore();
        QCoreApplication::sendEvent(target, &drop);
        // Both must be accepted: a row that refuses the move would show the user that nothing can
        // be dropped there.
        return move.isAccepted() && drop.isAccepted();
    }

    // Drops `data` on `folder`'s row in the main window's navigator.
    bool dropOnFolder(const QString &folder, const QMimeData &data, Qt::KeyboardModifiers keys = {})
    {
        NavigatorTree *tree = controller.views().navigator->tree();
        // Opens the tree down to the folder first, as its row is looked up and aimed at below.
        EXPECT_TRUE(tree->openInNavigator(folder)) << folder.toStdString();
        const QModelIndex row = tree->navigatorModel()->indexOf(folder);
        // The row's rectangle is measured in the viewport, so the row must be scrolled into view
        // before its centre can serve as the drop point.
        tree->scrollTo(row);
        return deliver(tree->viewport(), tree->visualRect(row).center(), data, keys);
    }

    // Drops `paths` on the sheet, as a file manager does.
    bool dropOnSheet(const QStringList &paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(path.contains(':') ? QUrl(path) : QUrl::fromLocalFile(path));
        data.setUrls(urls);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        event.ignore();
        // Straight to the container: the application delivers drops only from a drag.
        static_cast<QObject *>(controller.views().sheet)->event(&event);
        return event.isAccepted();
    }

    MainController controller;
    // In the order shown, questions and final reports alike.
    QList<Alert> alerts;
    // The beginning of an alert's message and the index of the button to press.
    QList<std::pair<QString, int>> answers;
};

// Five dropped files: one the same as the file there (skipped), one different (kept both),
// one different and replaced but whose copy cannot fit on the full drive, one new, one gone
// before the copy. The replaced file stays, nothing partial is left, the rest arrive.
TEST_F(MainControllerFileIntake, ADropAsksAboutClashesAndAFailedReplaceKeepsTheOldFile)
{
    // Small on purpose: the 400 KB OLD.JPG below cannot fit into 256 KB, which makes its copy fail
    // after the user has chosen to replace.
    TmpfsMount drive(256 * 1024);
    if (!drive.isMounted())
        GTEST_SKIP() << drive.reason().toStdString();
    const QString sheet = drive.path();
    write(sheet + "/SAME.JPG", "same bytes");
    write(sheet + "/TWIN.JPG", "first frame");
    write(sheet + "/OLD.JPG", "old");
    const QString from = folder() + "/card";
    write(from + "/SAME.JPG", "same bytes");
    write(from + "/TWIN.JPG", "other frame"); // same size, other contents
    write(from + "/OLD.JPG", QByteArray(400 * 1024, 'x'));
    write(from + "/NEW.JPG", "new");
    controller.sheetTabs().open({sheet}, false, false, false, false);
    // An identical file and a different one are asked about in different words, so each entry
    // meets its own question. The 0 for TWIN.JPG keeps both, and the 1 for OLD.JPG replaces.
    answers = {{"“SAME.JPG”", 0}, {"A different “TWIN.JPG”", 0}, {"A different “OLD.JPG”", 1}};

    ASSERT_TRUE(finishes([&] {
        EXPECT_TRUE(controller.views().sheet->onDropFiles(
            {from + "/SAME.JPG", from + "/TWIN.JPG", from + "/OLD.JPG", from + "/NEW.JPG", from + "/GONE.JPG"}));
    }));

    // Three questions and the report. NEW.JPG and GONE.JPG clash with nothing and raise no
    // question.
    ASSERT_EQ(alerts.size(), 4);
    EXPECT_EQ(alerts[0].checkBox, "Do the same for the rest");
    const Alert &report = alerts.last();
    // The skipped SAME.JPG is not counted, which leaves four: TWIN.JPG and NEW.JPG arrived,
    // OLD.JPG and GONE.JPG failed.
    EXPECT_EQ(report.message, "2 of 4 files copied into " + QFileInfo(sheet).fileName());
    // One line break means two lines, one for each failed file.
    EXPECT_EQ(report.informative.count('\n'), 1);
    EXPECT_TRUE(report.informative.contains("OLD.JPG: ")) << report.informative.toStdString();
    EXPECT_TRUE(report.informative.contains("GONE.JPG: ")) << report.informative.toStdString();
    EXPECT_EQ(read(sheet + "/OLD.JPG"), "old");
    EXPECT_EQ(read(sheet + "/TWIN-A.JPG"), "other frame");
    // The listing includes hidden files, so it also shows that the failed copy left nothing
    // behind.
    EXPECT_EQ(everything(sheet), (QStringList{"NEW.JPG", "OLD.JPG", "SAME.JPG", "TWIN-A.JPG", "TWIN.JPG"}));
    QStringList shown = shownNames(*controller.library());
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"NEW.JPG", "OLD.JPG", "SAME.JPG", "TWIN-A.JPG", "TWIN.JPG"}));
}

// What another program drops on the sheet: its files are copied into the sheet's folder,
// its folders join the sheet.
TEST_F(MainControllerFileIntake, ADropOnTheSheetCopiesFilesAndAddsFolders)
{
    write(folder() + "/sheet/A.JPG", "a");
    write(folder() + "/in/B.JPG", "b");
    write(folder() + "/more/C.JPG", "c");
    controller.sheetTabs().open({folder() + "/sheet"}, false, false, false, false);
    // Returns whether the container took the drop. The event starts out ignored, so a true result
    // comes from its handler.
    const auto drop = [&](const QString &path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        event.ignore();
        // Straight to the container: the application delivers drops only from a drag.
        static_cast<QObject *>(controller.views().sheet)->event(&event);
        return event.isAccepted();
    };

    ASSERT_TRUE(finishes([&] { EXPECT_TRUE(drop(folder() + "/in/B.JPG")); }));
    EXPECT_EQ(read(folder() + "/sheet/B.JPG"), "b");
    // A folder joins without a copy, so nothing is waited for: the library must list it as soon as
    // the drop returns.
    EXPECT_TRUE(drop(folder() + "/more"));
    EXPECT_EQ(controller.library()->folders(), (QStringList{folder() + "/sheet", folder() + "/more"}));
    QStringList shown = shownNames(*controller.library());
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"A.JPG", "B.JPG", "C.JPG"}));
}

TEST_F(MainControllerFileIntake, ReplaceSendsTheOldFileToTheTrashOnlyOnceTheNewOneIsVerified)
{
    write(folder() + "/sheet/A.JPG", "old");
    write(folder() + "/in/A.JPG", "newer");
    controller.sheetTabs().open({folder() + "/sheet"}, false, false, false, false);
    // 1 picks the replacement; the default 0 would keep both files.
    answers = {{"A different", 1}};

    ASSERT_TRUE(finishes([&] { controller.folderChanges().dropFiles({folder() + "/in/A.JPG"}); }));
    EXPECT_EQ(read(folder() + "/sheet/A.JPG"), "newer");
    // A single entry shows that neither a temporary copy nor a renamed old file stays beside the
    // new one.
    EXPECT_EQ(everything(folder() + "/sheet"), QStringList{"A.JPG"});
    // On the desktop the user's Trash lies under XDG_DATA_HOME. The old bytes found there show
    // that the file was moved away and not overwritten in place.
    EXPECT_EQ(read(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/A.JPG"), "old");
    EXPECT_EQ(controller.windowMessages().banner().text, "  Copied 1 file into sheet");
}

// Names given in one drop are never given twice, whatever their case, and a file of no
// extension keeps its plain stem.
TEST_F(MainControllerFileIntake, DroppedFilesOfOneNameTakeFreeNames)
{
    write(folder() + "/sheet/A.JPG", "photo");
    write(folder() + "/sheet/README", "there");
    write(folder() + "/x/img.jpg", "one");
    write(folder() + "/y/IMG.JPG", "two");
    write(folder() + "/z/README", "notes");
    controller.sheetTabs().open({folder() + "/sheet"}, false, false, false, false);

    ASSERT_TRUE(finishes([&] {
        // No answers are set, so a question about a clash gets 0 and both files are kept. The
        // order matters: x/img.jpg comes first and takes the plain name.
        controller.folderChanges().dropFiles({folder() + "/x/img.jpg", folder() + "/y/IMG.JPG", folder() + "/z/README"});
    }));
    // IMG.JPG differs from img.jpg only in case and still becomes IMG-A.JPG, as the two would be
    // one file on a drive that ignores case. README has no extension, so its suffix goes at the
    // very end.
    EXPECT_EQ(everything(folder() + "/sheet"), (QStringList{"A.JPG", "IMG-A.JPG", "README", "README-A", "img.jpg"}));
    EXPECT_EQ(controller.windowMessages().banner().text, "  Copied 3 files into sheet");
}

TEST_F(MainControllerFileIntake, FilesAlreadyInTheFolderCopyNothing)
{
    write(folder() + "/sheet/A.JPG", "photo");
    write(folder() + "/in/A.JPG", "photo");
    controller.sheetTabs().open({folder() + "/sheet"}, false, false, false, false);

    // The file already lies in the target folder, so no question is asked. The drop still counts
    // as handled and returns true.
    EXPECT_TRUE(controller.folderChanges().dropFiles({folder() + "/sheet/A.JPG"}));
    EXPECT_EQ(controller.windowMessages().banner().text, "  Those files are already in sheet.");
    // The bytes are equal, so the question begins with the name and not with "A different". The 0
    // skips the file, which leaves nothing to copy.
    answers = {{"“A.JPG”", 0}};
    EXPECT_TRUE(controller.folderChanges().dropFiles({folder() + "/in/A.JPG"}));
    EXPECT_TRUE(alerts.last().checkBox.isEmpty()) << "one file: nothing to do for the rest";
    EXPECT_EQ(controller.windowMessages().banner().text, "  Already in sheet: nothing to copy.");
}

TEST_F(MainControllerFileIntake, CopyFilesThenPasteGivesThePairAndSidecarOneFreeStem)
{
    // Each file holds its own name as content, so a renamed copy can be traced back to its source.
    for (const char *name : {"IMG_1.CR3", "IMG_1.JPG", "IMG_1.XMP"})
        write(folder() + "/shoot/" + name, name);
    // Only the JPEG's name is taken in the album, yet all three files must move on to IMG_1-A.
    // With a new name for the JPEG alone, the pair would come apart.
    write(folder() + "/album/IMG_1.JPG", "another");
    controller.sheetTabs().open({folder() + "/shoot"}, false, false, false, false);
    // One selected photo stands for three files: the raw, its JPEG and the sidecar.
    controller.grid()->setSelection({0});

    controller.folderChanges().copyFiles();
    EXPECT_EQ(controller.windowMessages().banner().text, "  Copied 3 files. Paste them in the File Manager with Ctrl+V.");
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(copied->urls().size(), 3);
    // GNOME's file managers read this format: the word copy or cut on the first line, then the
    // addresses. The plain list of URLs alone does not say which of the two is meant.
    EXPECT_TRUE(copied->data("x-special/gnome-copied-files").startsWith("copy\nfile://"));
    EXPECT_EQ(FolderChanges::pasteCount(), 3);

    ASSERT_TRUE(finishes([&] { controller.folderChanges().pasteFiles(folder() + "/album"); }));
    EXPECT_EQ(everything(folder() + "/album"), (QStringList{"IMG_1-A.CR3", "IMG_1-A.JPG", "IMG_1-A.XMP", "IMG_1.JPG"}));
    EXPECT_EQ(read(folder() + "/album/IMG_1-A.XMP"), "IMG_1.XMP");
    // The count in brackets is of files, not photos: the whole group of three was renamed for one
    // clash.
    EXPECT_EQ(controller.windowMessages().banner().text, "  Pasted 3 files into album (3 got -A, -B… as the name was taken)");
}

TEST_F(MainControllerFileIntake, PastingNothingSaysHowToCopy)
{
    // The clipboard takes ownership of the data, so it is not deleted here. It holds a folder's
    // address only, which is nothing that can be pasted as a photo.
    auto *folders = new QMimeData;
    folders->setUrls({QUrl::fromLocalFile(folder())});
    QGuiApplication::clipboard()->setMimeData(folders);
    controller.folderChanges().pasteFiles(folder());
    EXPECT_EQ(controller.windowMessages().banner().text, "  Nothing to paste. Copy photos first (right-click › Copy Files, or Ctrl+C).");
}

TEST_F(MainControllerFileIntake, MoveToTrashTakesThePairWithItsSidecarAndTheSheetDropsIt)
{
    for (const char *name : {"IMG_1.CR3", "IMG_1.JPG", "IMG_1.XMP", "IMG_2.CR3"})
        write(folder() + "/shoot/" + name, name);
    controller.sheetTabs().open({folder() + "/shoot"}, false, false, false, false);
    controller.grid()->setSelection({0});
    int sounds = 0;
    // Takes the place of the real sound and counts how often it would play.
    controller.folderChanges().playTrashSound = [&] { ++sounds; };

    // 1 is Cancel in this question, 0 goes ahead.
    answers = {{"Move", 1}};
    controller.folderChanges().deletePhotos();
    EXPECT_EQ(alerts.last().message, "Move \"IMG_1.CR3\" to the Trash?");
    EXPECT_EQ(everything(folder() + "/shoot").size(), 4) << "Cancel changes nothing";

    answers = {{"Move", 0}};
    // The selection must have outlived the cancelled attempt, as it is not set again. The files
    // are checked right after the call, because trashing is done when it returns.
    controller.folderChanges().deletePhotos();
    EXPECT_EQ(everything(folder() + "/shoot"), QStringList{"IMG_2.CR3"});
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/";
    for (const char *name : {"IMG_1.CR3", "IMG_1.JPG", "IMG_1.XMP"})
        EXPECT_EQ(read(trash + name), name);
    // One sound for the whole action, though three files went.
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(shownNames(*controller.library()), QStringList{"IMG_2.CR3"});
}

// A volume that cannot hold a Trash (a read-only card) deletes only after a second
// question; Cancel leaves the files, and no sound plays as nothing went to the Trash.
TEST_F(MainControllerFileIntake, PhotosOnAVolumeWithoutATrashAreDeletedOnlyAfterAskingAgain)
{
    TmpfsMount card(256 * 1024);
    if (!card.isMounted())
        GTEST_SKIP() << card.reason().toStdString();
    // The files must be written before the remount; after it the card takes neither photos nor a
    // Trash folder.
    write(card.path() + "/IMG_1.CR3", "raw");
    write(card.path() + "/IMG_1.XMP", "xmp");
    if (!card.remountReadOnly())
        GTEST_SKIP() << card.reason().toStdString();
    // The setting silences the usual question about the Trash. The one alert that remains shows
    // that it does not cover deleting for good.
    Defaults::standard().setValue("neverWarnDelete", true);
    controller.sheetTabs().open({card.path()}, false, false, false, false);
    controller.grid()->setSelection({0});
    int sounds = 0;
    controller.folderChanges().playTrashSound = [&] { ++sounds; };

    // 1 is Cancel here as well. The card is read-only, so the unchanged files alone would prove
    // little; the alert's text and the silent sound complete the check.
    answers = {{"Delete", 1}};
    controller.folderChanges().deletePhotos();
    ASSERT_EQ(alerts.size(), 1) << "no first question with neverWarnDelete";
    EXPECT_EQ(alerts[0].message, "Delete \"IMG_1.CR3\" immediately?");
    EXPECT_EQ(everything(card.path()), (QStringList{"IMG_1.CR3", "IMG_1.XMP"}));
    EXPECT_EQ(sounds, 0);
    EXPECT_EQ(shownNames(*controller.library()), QStringList{"IMG_1.CR3"});
}

TEST_F(MainControllerFileIntake, ShowInFileManagerSelectsThePhotosOwnFiles)
{
    for (const char *name : {"IMG_1.CR3", "IMG_1.JPG", "IMG_2.CR3"})
        write(folder() + "/shoot/" + name, name);
    controller.sheetTabs().open({folder() + "/shoot"}, false, false, false, false);
    QStringList shown;
    // Catches the paths in place of opening a file manager.
    controller.folderChanges().showItems = [&](const QStringList &paths) { shown = paths; };
    controller.folderChanges().showInFileManager();
    EXPECT_TRUE(shown.isEmpty()) << "nothing selected";
    controller.grid()->setSelection({0, 1});
    controller.folderChanges().showInFileManager();
    shown.sort();
    // The JPEG of the first pair is not among them: a photo is shown by its raw file alone. The
    // list is sorted because the order of the paths is not under test.
    EXPECT_EQ(shown, (QStringList{folder() + "/shoot/IMG_1.CR3", folder() + "/shoot/IMG_2.CR3"}));
}

TEST_F(MainControllerFileIntake, PhotosDraggedOntoAFolderOfTheSameVolumeMoveWithTheirCompanions)
{
    for (const char *name : {"IMG_1.CR3", "IMG_1.JPG", "IMG_1.XMP", "IMG_2.CR3"})
        write(folder() + "/shoot/" + name, name);
    QDir().mkpath(folder() + "/picks");
    controller.sheetTabs().open({folder() + "/shoot"}, false, false, false, false);
    // Only paths that belong to photos of the sheet come back as photos, so elsewhere.CR3 drops
    // out.
    const QList<Photo> dragged = controller.folderChanges().photosInDrag({folder() + "/shoot/IMG_1.CR3", folder() + "/elsewhere.CR3"});
    ASSERT_EQ(dragged.size(), 1);
    // The folder the photos already lie in offers no operation, while another folder on the same
    // volume offers a move.
    EXPECT_EQ(controller.folderChanges().photoDropOperation(dragged, folder() + "/shoot"), Qt::IgnoreAction);
    EXPECT_EQ(controller.folderChanges().photoDropOperation(dragged, folder() + "/picks"), Qt::MoveAction);

    // true moves the files, false copies them. The drag named only the raw file, but its JPEG and
    // sidecar must follow.
    ASSERT_TRUE(finishes([&] { controller.folderChanges().performPhotoDrop(dragged, folder() + "/picks", true, nullptr); }));
    EXPECT_EQ(everything(folder() + "/picks"), (QStringList{"IMG_1.CR3", "IMG_1.JPG", "IMG_1.XMP"}));
    EXPECT_EQ(shownNames(*controller.library()), QStringList{"IMG_2.CR3"});
    // Counts photos: three files moved, one photo reported.
    EXPECT_EQ(controller.windowMessages().banner().text, "  1 photo moved to picks (verified)");
}

// Three photos (one a RAW+JPEG pair with its sidecar) dragged from the sheet onto a
// navigator folder: moved within one drive, copied when Ctrl is held or the folder lies on
// another drive.
TEST_F(MainControllerFileIntake, PhotosDroppedOnANavigatorFolderMoveWithinADriveAndCopyAcross)
{
    TmpfsMount other(1024 * 1024);
    if (!other.isMounted())
        GTEST_SKIP() << other.reason().toStdString();
    // The drops are aimed at the place of a row in the navigator, so the window is shown to give
    // the tree its real layout.
    controller.window()->show();
    struct Case
    {
        const char *name;
        QString target;
        Qt::KeyboardModifiers keys;
        // Whether the originals are expected to leave the sheet's folder.
        bool moved;
    };
    const Case cases[] = {
        {"same drive", folder() + "/picks", {}, true},
        {"same drive, Ctrl held", folder() + "/kept", Qt::ControlModifier, false},
        {"another drive", other.path(), {}, false},
    };
    // A source folder for each case, named after its target, such as shoot-picks for picks. A case
    // that moves its files away thus leaves the next one its originals.
    const auto shootFor = [&](const Case &c) { return folder() + "/shoot-" + QFileInfo(c.target).fileName(); };
    // All there before the navigator first lists their parents.
    for (const Case &c : cases) {
        // Five files that make three photos: A is a pair with a sidecar, B and C are single JPEGs.
        for (const char *name : {"A.CR3", "A.JPG", "A.XMP", "B.JPG", "C.JPG"})
            write(shootFor(c) + "/" + name, name);
        QDir().mkpath(c.target);
    }
    for (const Case &c : cases) {
        const QString shoot = shootFor(c);
        controller.sheetTabs().open({shoot}, false, false, false, false);
        ASSERT_EQ(shownNames(*controller.library()).size(), 3) << c.name;
        // The caller owns the drag's data and must keep it until the drop has been delivered,
        // since the events only point to it.
        const std::unique_ptr<QMimeData> data(controller.dragData({0, 1, 2}));
        ASSERT_TRUE(data) << c.name;

        ASSERT_TRUE(finishes([&] { EXPECT_TRUE(dropOnFolder(c.target, *data, c.keys)) << c.name; })) << c.name;
        EXPECT_EQ(everything(c.target), (QStringList{"A.CR3", "A.JPG", "A.XMP", "B.JPG", "C.JPG"})) << c.name;
        EXPECT_EQ(read(c.target + "/A.XMP"), "A.XMP") << c.name;
        // A move empties the folder of all five files, a copy leaves them. The sheet follows with
        // 0 or 3 photos.
        EXPECT_EQ(everything(shoot).size(), c.moved ? 0 : 5) << c.name;
        EXPECT_EQ(shownNames(*controller.library()).size(), c.moved ? 0 : 3) << c.name;
        EXPECT_EQ(controller.windowMessages().banner().text.trimmed(),
                  QString("3 photos ") + (c.moved ? "moved" : "copied") + " to " + QFileInfo(c.target).fileName() + " (verified)")
            << c.name;
    }
}

// Files a file manager drags onto the navigator carry no photos, nor does a drop of the
// sheet's photos onto the folder they lie in.
TEST_F(MainControllerFileIntake, ANavigatorFolderRefusesPlainFilesAndThePhotosOwnFolder)
{
    write(folder() + "/shoot/A.JPG", "a");
    QDir().mkpath(folder() + "/picks");
    controller.window()->show();
    controller.sheetTabs().open({folder() + "/shoot"}, false, false, false, false);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(folder() + "/shoot/A.JPG")});
    // The address is that of a photo on the sheet, and still the row refuses: a bare file URL
    // lacks what dragData() adds for the sheet's own drags.
    EXPECT_FALSE(dropOnFolder(folder() + "/picks", files));
    const std::unique_ptr<QMimeData> photos(controller.dragData({0}));
    // This time the data is a real photo drag, and the refusal is due to the target being the
    // photos' own folder.
    EXPECT_FALSE(dropOnFolder(folder() + "/shoot", *photos));
    EXPECT_EQ(everything(folder() + "/picks"), QStringList{});
    EXPECT_EQ(everything(folder() + "/shoot"), QStringList{"A.JPG"});
}

// Two photos of five cannot go (their files went away after the sheet listed them): the
// alert counts the three that went and names the two that did not.
TEST_F(MainControllerFileIntake, APhotoDropWithFailuresCountsAndNamesThem)
{
    for (const char *name : {"A.JPG", "B.JPG", "C.JPG", "D.JPG", "E.JPG"})
        write(folder() + "/shoot/" + name, name);
    QDir().mkpath(folder() + "/picks");
    controller.sheetTabs().open({folder() + "/shoot"}, false, false, false, false);
    // A copy of the list, taken while all five files exist, so the drop below still asks for the
    // two that are then removed.
    const QList<Photo> photos = controller.library()->photos();
    ASSERT_EQ(photos.size(), 5);
    QFile::remove(folder() + "/shoot/B.JPG");
    QFile::remove(folder() + "/shoot/D.JPG");

    ASSERT_TRUE(finishes([&] { controller.folderChanges().performPhotoDrop(photos, folder() + "/picks", false, nullptr); }));
    // The report is the only alert: a photo drop into an empty folder has nothing to ask.
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].message, "3 of 5 photos copied");
    const QStringList lines = alerts[0].informative.split('\n');
    ASSERT_EQ(lines.size(), 2) << alerts[0].informative.toStdString();
    // The failures stand in the order of the photos, B before D, so the lines can be checked by
    // position.
    EXPECT_TRUE(lines[0].contains("B.JPG")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("D.JPG")) << lines[1].toStdString();
    EXPECT_EQ(everything(folder() + "/picks"), (QStringList{"A.JPG", "C.JPG", "E.JPG"}));
}

// A file manager's drop of files and a folder at once: the files are copied into the
// sheet's folder and the folder joins the sheet. A pipe and a remote address are no files
// to copy and are left out.
TEST_F(MainControllerFileIntake, ADropOfFilesAndAFolderTakesBothAndLeavesOutWhatIsNoFile)
{
    write(folder() + "/sheet/A.JPG", "a");
    write(folder() + "/in/B.JPG", "b");
    write(folder() + "/more/C.JPG", "c");
    // Opening a pipe that nobody writes to blocks the reader, so an attempt to copy it could hang
    // the task. It has to be recognised by its type, as its name ends like a photo's.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder() + "/in/PIPE.JPG").constData(), 0600), 0);
    controller.sheetTabs().open({folder() + "/sheet"}, false, false, false, false);

    ASSERT_TRUE(finishes([&] {
        EXPECT_TRUE(dropOnSheet({folder() + "/in/B.JPG", folder() + "/more", folder() + "/in/PIPE.JPG",
                                 "sftp://host/photos/D.JPG"}));
    }));
    EXPECT_EQ(everything(folder() + "/sheet"), (QStringList{"A.JPG", "B.JPG"}));
    EXPECT_EQ(controller.library()->folders(), (QStringList{folder() + "/sheet", folder() + "/more"}));
    // What is left out is not a failure: unlike a file that has gone, the pipe and the address
    // appear in no report.
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), "Copied 1 file into sheet");
    // The report speaks of the copied file only. The sheet may list the photos a little later, so
    // the test waits for all three before it reads the names.
    EXPECT_TRUE(Wait::until([&] { return shownNames(*controller.library()).size() == 3; }));
    QStringList shown = shownNames(*controller.library());
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"A.JPG", "B.JPG", "C.JPG"}));
}

} // namespace
