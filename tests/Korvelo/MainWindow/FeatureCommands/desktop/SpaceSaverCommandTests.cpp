// Space Saver from the main window: which files a batch takes from the selection or the
// folders, its refusals, and the window it opens.
#include "Korvelo/MainWindow/FeatureCommands/SpaceSaverCommand.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/SpaceSaver/SSCard.h"
#include "Korvelo/SpaceSaver/SpaceSaverView.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Named.h"
#include "tests/support/SpaceSaverJpegs.h"
#include "tests/support/Wait.h"

#include <QDialog>
#include <QDir>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test builds a SpaceSaverCommand from a real controller and then reads what came of it:
// either the texts gathered in `alerts` or the batch behind the SpaceSaverView found under the
// main window.
class SpaceSaverCommandTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The runner notes an alert as "message: informative" and answers 0 at once, so a refusal
        // becomes a string to compare and no dialog waits for a click.
        controller.windowMessages().setAlertRunner([this](const Alert &alert) {
            alerts.append(alert.message + QStringLiteral(": ") + alert.informative);
            return 0;
        });
        controller.window()->show();
    }
    void TearDown() override
    {
        // The window the command opened hangs under the main window, so it is deleted while the
        // controller still exists. findChildren hands back a list of its own, which a deletion
        // does not change.
        for (QDialog *sheet : controller.window()->findChildren<QDialog *>())
            delete sheet;
    }

    QString file(const QString &relative) const { return root.filePath(relative); }
    void jpeg(const QString &relative) const
    {
        QDir().mkpath(QFileInfo(file(relative)).absolutePath());
        Fixtures::writeJpeg(QFileInfo(file(relative)).absolutePath(), QFileInfo(relative).fileName());
    }
    void openSheet(const QStringList &folders)
    {
        QStringList paths;
        for (const QString &folder : folders)
            paths.append(file(folder));
        controller.sheetTabs().open(paths, false, false, false, false);
        // Folders are read in the background, so the helper returns only once photos are there to
        // select. A failed ASSERT leaves this helper alone, and the calling test runs on.
        ASSERT_TRUE(Wait::until([&] { return controller.library() && !controller.library()->photos().isEmpty(); }));
    }
    // The batch of the window the command opened.
    SpaceSaverModel *shown() const
    {
        // Null means that no Space Saver view exists, which is how a test tells a refusal from an
        // opened window.
        auto *view = controller.window()->findChild<SpaceSaverView *>();
        return view ? &view->model() : nullptr;
    }

    // Declared before the controller and so destroyed after it: the files stay on disk for as long
    // as the controller may read them.
    QTemporaryDir root;
    MainController controller;
    QStringList alerts;
};

} // namespace

// Comparing the whole list of alerts checks the order as well, and that each of the three calls
// raised exactly one.
TEST_F(SpaceSaverCommandTest, NothingToWorkOnIsRefusedWithItsReason)
{
    SpaceSaverCommand(controller.commandNeighbours()).selected();
    SpaceSaverCommand(controller.commandNeighbours()).folders(std::nullopt, false);
    QDir().mkpath(file("Raws"));
    Fixtures::writeRatedRaw(file("Raws"), QStringLiteral("IMG_1.CR2"), 0);
    // The folder exists and holds a file, so the refusal comes from the kind of file and not from
    // an empty folder.
    SpaceSaverCommand(controller.commandNeighbours()).folders(QStringList{file("Raws")}, true);
    EXPECT_EQ(alerts, QStringList({"No photos selected: Select the photos to make smaller first.",
                                   "No folder open: Open a folder first, or right-click one in the Navigator.",
                                   "No JPEGs here: Space Saver makes JPEGs smaller. RAW, TIFF, PNG and HEIC files are left alone."}));
    EXPECT_EQ(shown(), nullptr);
}

TEST_F(SpaceSaverCommandTest, OverlappingFoldersGiveEachPhotoOnceUnderTheirCommonFolder)
{
    jpeg("p/top.jpg");
    jpeg("p/a/inner.jpg");
    jpeg("p/b/other.jpg");
    // The first folder already covers the second, so simply adding up both would give four
    // entries, with inner.jpg twice.
    SpaceSaverCommand(controller.commandNeighbours()).folders(QStringList{file("p"), file("p/a")}, true);
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->jpegs().size(), 3) << "the inner photo once";
    EXPECT_EQ(shown()->root(), file("p"));
}

TEST_F(SpaceSaverCommandTest, TheSelectionsJpegsWithTheRestCountedAsLeftAlone)
{
    jpeg("s/b/2.jpg");
    jpeg("s/a/1.jpg");
    jpeg("s/a/3.jpg");
    openSheet({"s/a", "s/b"});
    controller.sheetTargets().selectAll();
    SpaceSaverCommand(controller.commandNeighbours()).selected();
    ASSERT_NE(shown(), nullptr);
    // The files were written as 2, 1, 3; the batch lists them by folder and then by name. Its root
    // is "s", the nearest folder holding both opened ones, although "s" itself was never opened.
    EXPECT_EQ(shown()->jpegs(), QStringList({file("s/a/1.jpg"), file("s/a/3.jpg"), file("s/b/2.jpg")}));
    EXPECT_EQ(shown()->root(), file("s"));
    // All three selected files are JPEGs, so none is left over to count.
    EXPECT_EQ(shown()->others(), 0);
}

TEST_F(SpaceSaverCommandTest, ARunOverTheOriginalsHasTheSheetReadAgainWithTheNewSizes)
{
    for (const QString name : {"o/1.jpg", "o/2.jpg"})
        SpaceSaverJpegs::writePhoto(file(name), SpaceSaverJpegs::Layout::s420, 480);
    openSheet({"o"});
    // Holding the old library keeps its sizes for the comparison at the end, and lets a new
    // pointer prove that the sheet was read again.
    const std::shared_ptr<Library> before = controller.library();
    // The facts arrive later than the photos. Without this wait the old file sizes might still be
    // missing when they are compared.
    ASSERT_TRUE(Wait::until([&] { return before->infos().at(0) && before->infos().at(1); }));
    controller.sheetTargets().selectAll();
    SpaceSaverCommand(controller.commandNeighbours()).selected();
    ASSERT_NE(shown(), nullptr);
    auto *view = controller.window()->findChild<SpaceSaverView *>();
    named<SSCard>(view, QStringLiteral("Resize originals"))->click();
    // The click on the card has to reach the batch before the run starts, as the test is about a
    // run that overwrites the originals.
    ASSERT_EQ(shown()->place, SpaceSaverModel::Place::originals);
    for (QPushButton *button : view->findChildren<QPushButton *>())
        if (button->accessibleName().startsWith(QStringLiteral("Save")))
            button->click();
    // The count of two is checked first because the next wait reads entries 0 and 1, which must
    // exist by then.
    ASSERT_TRUE(Wait::until([&] { return controller.library() != before && controller.library()->infos().size() == 2; }));
    ASSERT_TRUE(Wait::until([&] { return controller.library()->infos().at(0) && controller.library()->infos().at(1); }));
    for (int i = 0; i < 2; ++i) {
        const QString path = controller.library()->photos().at(i).url();
        // The sheet's figure has to match the file on disk and also be smaller than before; a
        // sheet still showing old facts would fail both.
        EXPECT_EQ(controller.library()->infos().at(i)->fileSize, QFileInfo(path).size());
        EXPECT_LT(controller.library()->infos().at(i)->fileSize, before->infos().at(i)->fileSize);
    }
}
