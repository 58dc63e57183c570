/*
 * Checks that photos are handed to an outside editor, through a real desktop entry whose program
 * logs the arguments of each start. The fixture installs the entry, makes it the user's default
 * for JPEG and opens six photos; tests then select cells, ask for the edit and read the log. Both
 * the desktop's list of entries and the started program follow in their own time, so tests wait
 * for them. Questions go to a runner that notes the text and gives the answer set by the test.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/CullKeys.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetOutput.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/RecordingEditor.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// A desktop entry for JPEG photos in the test's own data folder, the user's default for
// them, whose program writes each start's arguments as one line of a log. Its Exec line
// carries field codes and characters a shell would act on.
class MainControllerEditIn : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        Defaults::standard().remove(QStringLiteral("editorApp"));
        Defaults::standard().remove(QStringLiteral("editManyNoAsk"));
        controller.setGrid(&grid);
        // Stands in for the message box: it keeps the question, sets the tick and returns the
        // chosen button, where 0 opens the photos and 1 cancels.
        controller.windowMessages().setAlertRunner([this](const Alert &alert) {
            asked.append(alert.message);
            *alert.ticked = tickDontAsk;
            return answer;
        });
        log = tools.filePath(QStringLiteral("starts.log"));
        // The C++ text leaves two backslashes before $HOME. Reading the entry's string turns them
        // into one, and reading the quoted argument drops that one, so the program gets $HOME; as
        // plain text. %c becomes the entry's name as a single argument and %F one argument per
        // file.
        entry = RecordingEditor::install(
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications"),
            tools.path(), log, "--from %c \"\\\\$HOME;\" %F", "Icon=test-editor\n");
        // Names the entry as the default for JPEG, the type of the photos written below.
        TestFiles::put(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list"),
                  "[Default Applications]\nimage/jpeg=korvelo-test-editor.desktop\n");
        for (const QString name : {"A.jpg", "B.jpg", "C.jpg", "D.jpg", "E.jpg", "F.jpg"})
            Fixtures::writeJpeg(folder(), name);
        controller.setLibrary(open());
        grid.reloadData();
    }
    void TearDown() override
    {
        // The entry lies outside the temporary folder and is not removed with it. The cache beside
        // it could go on listing the entry.
        QFile::remove(entry);
        QFile::remove(QFileInfo(entry).dir().filePath(QStringLiteral("mimeinfo.cache")));
        Defaults::standard().remove(QStringLiteral("editorApp"));
        Defaults::standard().remove(QStringLiteral("editManyNoAsk"));
        LibraryTest::TearDown();
    }

    // One line per start of the program, its arguments split.
    QList<QStringList> starts() const { return RecordingEditor::starts(log); }
    QString path(const QString &name) const { return QDir(folder()).filePath(name); }
    // Whether the test's entry is among the editors on offer, found by its path because another
    // entry may carry the same name.
    bool offered() const
    {
        const QList<EditorApp> apps = controller.sheetOutput().editorApps();
        return std::any_of(apps.cbegin(), apps.cend(), [&](const EditorApp &app) { return app.path == entry; });
    }

    QTemporaryDir tools;
    QString log;
    QString entry;
    GridView grid;
    MainController controller;
    QStringList asked;
    int answer = 0;
    bool tickDontAsk = false;
};

} // namespace

TEST_F(MainControllerEditIn, TheChosenEntryStartsOnceWithEveryFileAndIsOfferedFirstFromThenOn)
{
    grid.setSelection({0, 1, 2});
    ASSERT_TRUE(Wait::until([&] { return offered(); })) << "the desktop lists new entries as they appear";
    EXPECT_EQ(controller.sheetOutput().editorApps().first().name, "Test Editor");

    controller.sheetOutput().editPhotos(entry, false);
    // The editor is a separate process, so its log line appears some time after editPhotos
    // returns.
    ASSERT_TRUE(Wait::until([&] { return !starts().isEmpty(); }));
    // One start with all three files; a start per photo would give three lines.
    EXPECT_EQ(starts(), (QList<QStringList>{
                            {"--from", "Test Editor", "$HOME;", path("A.jpg"), path("B.jpg"), path("C.jpg")}}))
        << "no shell read the Exec line";
    EXPECT_EQ(Defaults::standard().stringValue("editorApp"), entry);
    EXPECT_EQ(controller.sheetOutput().preferredEditor()->path, entry);
    const QList<EditorApp> apps = controller.sheetOutput().editorApps();
    EXPECT_EQ(apps.first().path, entry);
    EXPECT_EQ(std::count_if(apps.cbegin(), apps.cend(), [&](const EditorApp &app) { return app.path == entry; }), 1)
        << "listed once";
    EXPECT_TRUE(asked.isEmpty()) << "three photos open without a question";
}

TEST_F(MainControllerEditIn, SixPhotosAskFirstAndDontAskAgainIsKept)
{
    grid.setSelection({0, 1, 2, 3, 4, 5});
    answer = 1; // Cancel
    controller.sheetOutput().editPhotos(entry, false);
    // The question comes before any start, so cancelling leaves the log empty. The size check
    // further down depends on that.
    EXPECT_EQ(asked, QStringList{"Open 6 photos in an editor?"});

    answer = 0;
    tickDontAsk = true;
    // No entry is named this time, so the choice of editor is left to the preferred one.
    controller.sheetOutput().editPhotos(std::nullopt, false);
    ASSERT_TRUE(Wait::until([&] { return !starts().isEmpty(); }));
    EXPECT_EQ(starts().size(), 1) << "the cancelled request started nothing";
    // Three arguments come before the files: --from, the entry's name and $HOME;.
    EXPECT_EQ(starts().first().size(), 3 + 6) << "the preferred editor, with all six";
    EXPECT_EQ(Defaults::standard().boolValue("editManyNoAsk"), true);

    controller.sheetOutput().editPhotos(std::nullopt, false);
    // Two questions were asked, one cancelled and one accepted with the tick. The third request
    // opens without a question and gives the second line in the log.
    EXPECT_EQ(asked.size(), 2) << "not asked again";
    ASSERT_TRUE(Wait::until([&] { return starts().size() == 2; }));
}

TEST_F(MainControllerEditIn, TheEditKeyOpensOnePhotoAndAGoneEditorIsNoLongerPreferred)
{
    grid.setSelection({1, 2, 4});
    Defaults::standard().setValue("editorApp", entry);
    // The event goes straight to the key handler, so the grid need not be shown or active.
    const QKeyEvent e(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, QStringLiteral("e"));
    EXPECT_TRUE(controller.cullKeys().handleKey(e, grid.window()));
    ASSERT_TRUE(Wait::until([&] { return !starts().isEmpty(); }));
    // Skipping the three fixed arguments leaves the files. Of the selected B, C and E the key
    // opens just B, the lowest cell.
    EXPECT_EQ(starts().first().mid(3), QStringList{path("B.jpg")});

    Defaults::standard().setValue("editorApp", tools.filePath("gone.desktop"));
    // The stored path names no file, so there is no preferred editor, although the test's entry is
    // still installed.
    EXPECT_FALSE(controller.sheetOutput().preferredEditor().has_value());
}
