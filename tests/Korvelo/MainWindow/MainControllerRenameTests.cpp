/*
 * Tests a batch rename of a contact sheet, from the preview rows to the names on disk. Set-up
 * writes real files and stores the template and sequence settings before it opens the folder, so
 * each test starts with three selected photos and 0001 as the next number. A test opens the rename
 * sheet, presses its button, then reads the folder and the sequence number. The settings live in
 * shared defaults and are removed afterwards.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ExportWindow/RenameView.h"
#include "Korvelo/MainWindow/FileSheets.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "KorveloCore/Photos/SequenceNumber.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/support/Wait.h"

#include <QAccessible>
#include <QDir>
#include <QMainWindow>
#include <QPushButton>

namespace {

// Rename Photos on a sheet of real files: three RAW+JPEG pairs with their sidecars.
class MainControllerRename : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        for (const char *stem : {"A", "B", "C"}) {
            raw(stem);
            touch(QString::fromLatin1(stem) + QStringLiteral(".JPG"), "jpeg");
        }
        // The rename sheet is opened without arguments, so the template and the sequence switch
        // can reach it only through the defaults.
        Defaults &d = Defaults::standard();
        d.setValue(QString::fromLatin1(RenameModel::templateKey), QStringLiteral("Party"));
        d.setValue(QString::fromLatin1(RenameModel::sequenceKey), true);
        SequenceNumber::setCurrent(*SequenceNumber::parse(QStringLiteral("0001")));
        controller.sheetTabs().open({folder()}, false, false, false, false);
        // Opening finishes later, so wait before selecting. Each RAW and JPEG of one stem count as
        // a single photo: six pictures give three cells.
        ASSERT_TRUE(Wait::until([&] { return controller.library() && controller.library()->photos().size() == 3; }));
        controller.grid()->setSelection({0, 1, 2});
    }

    void TearDown() override
    {
        for (const char *key : {RenameModel::templateKey, RenameModel::sequenceKey, SequenceNumber::key})
            Defaults::standard().remove(QString::fromLatin1(key));
        LibraryTest::TearDown();
    }

    // The FileSheets object is a temporary; the view is looked up as a child of the main window.
    // The result is null if no sheet was opened, so callers assert on it first.
    RenameView *openSheet()
    {
        FileSheets(controller.commandNeighbours()).renamePhotos();
        return controller.window()->findChild<RenameView *>();
    }

    // A failed assertion returns from this helper only, and the calling test runs on.
    static void confirm(RenameView *sheet)
    {
        QPushButton *rename = nullptr;
        for (QPushButton *button : sheet->findChildren<QPushButton *>())
            if (button->accessibleName() == QStringLiteral("Rename"))
                rename = button;
        ASSERT_TRUE(rename && rename->isEnabled());
        rename->click();
    }

    // Hidden files are listed too, so a leftover under a temporary dotted name would show in the
    // comparison.
    QStringList files() const
    {
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    MainController controller;
};

TEST_F(MainControllerRename, EveryNewNameIsShownFirstAndPairsAndSidecarsTravelWithThePhoto)
{
    RenameView *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    for (QWidget *control : sheet->findChildren<QWidget *>()) {
        // isVisibleTo tells whether the control would show along with the sheet, which holds even
        // while the window is not on screen.
        if (control->focusPolicy() == Qt::NoFocus || !control->isVisibleTo(sheet))
            continue;
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
        EXPECT_NE(QAccessible::queryAccessibleInterface(control)->role(), QAccessible::NoRole);
    }
    EXPECT_EQ(sheet->rows(), (QStringList{"1. \"A.CR3\" will become \"Party0001.CR3\"",
                                          "2. \"B.CR3\" will become \"Party0002.CR3\"",
                                          "3. \"C.CR3\" will become \"Party0003.CR3\""}));
    // The folder is read right after the click without a wait, so the rename has to be complete
    // when the click returns.
    confirm(sheet);
    EXPECT_EQ(files(), (QStringList{"Party0001.CR3", "Party0001.JPG", "Party0001.xmp", "Party0002.CR3", "Party0002.JPG",
                                    "Party0002.xmp", "Party0003.CR3", "Party0003.JPG", "Party0003.xmp"}));
    // Three photos took 0001 to 0003. The companion files share their photo's number and use up
    // none.
    EXPECT_EQ(SequenceNumber::current().text(), QStringLiteral("0004"));
}

TEST_F(MainControllerRename, NumbersAnIngestTookWhileTheSheetWasOpenAreNotGivenAgain)
{
    RenameView *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // Moves the number on behind the open sheet. The preview has to follow by itself, and the
    // three photos then take 0121 to 0123.
    SequenceNumber::setCurrent(*SequenceNumber::parse(QStringLiteral("0121")));
    ASSERT_TRUE(Wait::until([&] { return sheet->rows().value(0).contains(QStringLiteral("Party0121.CR3")); }));
    confirm(sheet);
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("/Party0121.JPG")));
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("/Party0123.xmp")));
    EXPECT_EQ(SequenceNumber::current().text(), QStringLiteral("0124"));
}

TEST_F(MainControllerRename, ANameAlreadyInTheFolderIsNeverReplaced)
{
    // Only one of the three names photo A needs is taken, yet all three of its files must move to
    // the name with the added -A, or the pair and its sidecar would part.
    touch(QStringLiteral("Party0001.xmp"), "someone else's sidecar");
    RenameView *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    confirm(sheet);
    QFile kept(folder() + QStringLiteral("/Party0001.xmp"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("someone else's sidecar"));
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("/Party0001-A.CR3")));
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("/Party0001-A.JPG")));
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("/Party0001-A.xmp")));
    // The nine files of the three photos plus the one that was in the way.
    EXPECT_EQ(files().size(), 10);
}

} // namespace
