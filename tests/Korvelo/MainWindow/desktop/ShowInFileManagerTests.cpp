// "Show in File Manager" as the desktop meets it: the controller asks whatever answers
// org.freedesktop.FileManager1 on the session bus, here a stand-in on the test's own bus.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "tests/support/FileManagerStandIn.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class ShowInFileManager : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(standIn.isRegistered()); }

    FileManagerStandIn standIn;
    QTemporaryDir dir;
    GridView grid;
    MainController controller;
};

} // namespace

TEST_F(ShowInFileManager, TheChosenPhotosFilesAreShownSelected)
{
    for (const char *name : {"IMG_1.CR3", "IMG_1.JPG", "IMG_2.CR3"})
        TestFiles::put(dir.filePath(QString::fromLatin1(name)), name);
    controller.setGrid(&grid);
    controller.sheetTabs().open({dir.path()}, false, false, false, false);
    grid.setSelection({1});
    controller.folderChanges().showInFileManager();
    EXPECT_EQ(standIn.shown(), QStringList{QUrl::fromLocalFile(dir.filePath(QStringLiteral("IMG_2.CR3"))).toString()});
}
