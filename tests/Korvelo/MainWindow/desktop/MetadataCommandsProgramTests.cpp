#include "tests/support/Fixtures.h"
#include "tests/support/PhotoFolderProgramTest.h"
#include "tests/support/PrintedWords.h"
#include "tests/support/RecordingEditor.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>

// The real program's photo commands as a screen reader user works them: photos chosen by
// handing them to the running program as a file manager does, commands chosen from the
// menus and panels over AT-SPI, what they did read from the disk by other programs.
namespace {

const QString menuItem = QStringLiteral("menu item");
const QString label = QStringLiteral("label");

class MetadataCommandsProgram : public PhotoFolderProgramTest
{
protected:
    // Hands the photos `names` to the running program as a file manager does, through a
    // second launch: the program shows them selected.
    bool select(QStringList names)
    {
        QStringList paths;
        for (const QString &name : names)
            paths.append(photo(name));
        QProcess second;
        names.sort();
        return run.start(second, paths) && ProgramRun::finished(second) && SheetCells::selectionBecomes(names);
    }

    // Presses the accessible once it shows: a submenu's items, for one, are only there
    // while it is open.
    static bool pressShown(const QString &role, const QString &name)
    {
        return Wait::until([&] {
            const std::optional<QList<AtspiDriver::Accessible>> all = AtspiDriver::shown();
            return all && AtspiDriver::find(*all, role, name) && AtspiDriver::press(role, name);
        });
    }

    // Whether the shown accessible of that role and name comes to answer `wanted`.
    static bool comesTo(const QString &role, const QString &name,
                        const std::function<bool(const AtspiDriver::Accessible &)> &wanted)
    {
        return Wait::until([&] {
            const std::optional<QList<AtspiDriver::Accessible>> all = AtspiDriver::shown();
            const std::optional<AtspiDriver::Accessible> found = all ? AtspiDriver::find(*all, role, name) : std::nullopt;
            return found && wanted(*found);
        });
    }
    static bool comesToBe(const QString &role, const QString &name, const QString &state)
    {
        return comesTo(role, name, [&](const AtspiDriver::Accessible &found) { return found.states.contains(state); });
    }
};

} // namespace

// Two photos chosen, the test editor picked from Image › Edit in: it starts once with both,
// and the program remembers it as the editor.
TEST_F(MetadataCommandsProgram, EditInStartsTheChosenEditorOnceWithBothPhotosAndKeepsIt)
{
    for (const QString name : {"A.jpg", "B.jpg", "C.jpg"})
        Fixtures::writeJpeg(photos.path(), name);
    const QString log = photos.filePath(QStringLiteral("starts.log"));
    const QString entry = RecordingEditor::install(run.dataFolder() + QStringLiteral("/applications"), photos.path(), log, "%F");

    ASSERT_TRUE(startOnPhotos(3));
    ASSERT_TRUE(select({QStringLiteral("A.jpg"), QStringLiteral("B.jpg")}));
    ASSERT_TRUE(pressShown(menuItem, QStringLiteral("Image")));
    ASSERT_TRUE(pressShown(menuItem, QStringLiteral("Edit in"))) << everythingShown();
    // An editor's item is ticked while it is the chosen one: a screen reader hears a check box.
    ASSERT_TRUE(pressShown(QStringLiteral("check box"), QStringLiteral("Test Editor"))) << everythingShown();

    ASSERT_TRUE(Wait::until([&] { return !RecordingEditor::starts(log).isEmpty(); }));
    ASSERT_TRUE(ProgramRun::terminate(program));
    EXPECT_EQ(RecordingEditor::starts(log), (QList<QStringList>{{photo("A.jpg"), photo("B.jpg")}}));
    EXPECT_EQ(saved().stringValue(QStringLiteral("editorApp")), entry);
}

// Pasting before any snapshot says what to do first; a snapshot of one photo's caption
// pasted onto three others reaches their sidecars, and the banner counts them.
TEST_F(MetadataCommandsProgram, ASnapshotPastedOntoThreePhotosWritesTheirSidecars)
{
    Fixtures::writeSidecar(photos.path(), QStringLiteral("IMG_1.xmp"), {.description = QStringLiteral("First dance")});
    QStringList others;
    for (const QString stem : {"IMG_2", "IMG_3", "IMG_4"}) {
        Fixtures::writeSidecar(photos.path(), stem + QStringLiteral(".xmp"), {.description = QStringLiteral("Old")});
        others.append(stem + QStringLiteral(".NEF"));
    }
    for (const QString &name : others + QStringList{QStringLiteral("IMG_1.NEF")})
        TestFiles::put(photo(name), "raw");

    ASSERT_TRUE(startOnPhotos(4));
    ASSERT_TRUE(select({QStringLiteral("IMG_1.NEF")}));
    ASSERT_TRUE(AtspiDriver::press(menuItem, QStringLiteral("Paste Metadata Snapshot")));
    ASSERT_TRUE(shows(label, QStringLiteral("Take a metadata snapshot first (Ctrl+Alt+C).")));
    ASSERT_TRUE(AtspiDriver::press(menuItem, QStringLiteral("Take Metadata Snapshot")));
    ASSERT_TRUE(shows(label, QStringLiteral("Metadata snapshot taken from IMG_1.NEF")));

    ASSERT_TRUE(select(others));
    ASSERT_TRUE(AtspiDriver::press(menuItem, QStringLiteral("Paste Metadata Snapshot")));
    EXPECT_TRUE(shows(label, QStringLiteral("Snapshot pasted onto 3 photos")));

    ASSERT_TRUE(ProgramRun::terminate(program));
    for (const QString stem : {"IMG_2", "IMG_3", "IMG_4"})
        EXPECT_EQ(captionIn(photo(stem + QStringLiteral(".xmp"))), "First dance") << stem.toStdString();
}

// A file name typed into the Find panel, looked for in file names only: the sheet selects
// the one photo of that name.
TEST_F(MetadataCommandsProgram, FindingAFileNameSelectsThatPhoto)
{
    for (const QString name : {"ceremony.jpg", "dinner.jpg", "first-dance.jpg", "toast.jpg"})
        Fixtures::writeJpeg(photos.path(), name);

    ASSERT_TRUE(startOnPhotos(4));
    ASSERT_TRUE(AtspiDriver::press(menuItem, QStringLiteral("Find...")));
    ASSERT_TRUE(pressShown(QStringLiteral("check box"), QStringLiteral("Filename"))) << everythingShown();
    ASSERT_TRUE(comesToBe(QStringLiteral("check box"), QStringLiteral("Filename"), QStringLiteral("checked")));

    // Typed on the keyboard into the field, clicked and focused first, as a user does: text
    // set over AT-SPI would not count as typed. Once the field holds all of it, every key
    // has been handled.
    ASSERT_TRUE(AtspiDriver::click(QStringLiteral("text"), QStringLiteral("Find")));
    ASSERT_TRUE(isIn(QStringLiteral("text"), QStringLiteral("Find"), QStringLiteral("focused"))) << everythingShown();
    ASSERT_TRUE(AtspiDriver::typeKeys(QStringLiteral("dinner")));
    ASSERT_TRUE(comesTo(QStringLiteral("text"), QStringLiteral("Find"),
                        [](const AtspiDriver::Accessible &field) { return field.text == QLatin1String("dinner"); }))
        << everythingShown();
    ASSERT_TRUE(comesToBe(QStringLiteral("push button"), QStringLiteral("Find"), QStringLiteral("enabled")));
    ASSERT_TRUE(AtspiDriver::press(QStringLiteral("push button"), QStringLiteral("Find")));

    EXPECT_TRUE(SheetCells::selectionBecomes({QStringLiteral("dinner.jpg")}))
        << SheetCells::selected().value_or(QStringList()).join(u',').toStdString();
    EXPECT_TRUE(ProgramRun::terminate(program));
}

// Words on a sign read from the photo itself: Find Words in Photos finds the photo showing
// them, and keeps what it read in the folder's words file for the next search.
TEST_F(MetadataCommandsProgram, FindWordsInPhotosSelectsThePhotoShowingThem)
{
    for (const QString name : {"ceremony.jpg", "dinner.jpg"})
        Fixtures::writeJpeg(photos.path(), name);
    ASSERT_TRUE(PrintedWords::picture({1600, 1000}, {"JUST MARRIED", "TABLE SEVEN"}).save(photo(QStringLiteral("sign.jpg")), "JPG", 92));

    ASSERT_TRUE(startOnPhotos(3));
    ASSERT_TRUE(AtspiDriver::press(menuItem, QStringLiteral("Find Words in Photos..."))) << everythingShown();
    ASSERT_TRUE(comesToBe(QStringLiteral("check box"), QStringLiteral("Words in Photos"), QStringLiteral("checked"))) << everythingShown();
    ASSERT_TRUE(AtspiDriver::click(QStringLiteral("text"), QStringLiteral("Find")));
    ASSERT_TRUE(isIn(QStringLiteral("text"), QStringLiteral("Find"), QStringLiteral("focused"))) << everythingShown();
    ASSERT_TRUE(AtspiDriver::typeKeys(QStringLiteral("married")));
    ASSERT_TRUE(comesTo(QStringLiteral("text"), QStringLiteral("Find"),
                        [](const AtspiDriver::Accessible &field) { return field.text == QLatin1String("married"); }));
    ASSERT_TRUE(comesToBe(QStringLiteral("push button"), QStringLiteral("Find"), QStringLiteral("enabled")));
    ASSERT_TRUE(AtspiDriver::press(QStringLiteral("push button"), QStringLiteral("Find")));

    EXPECT_TRUE(SheetCells::selectionBecomes({QStringLiteral("sign.jpg")}))
        << SheetCells::selected().value_or(QStringList()).join(u',').toStdString();
    // Every photo read once is kept: the sign with its lines, the others without words.
    const QDir words(run.dataFolder() + QStringLiteral("/Korvelo/Words"));
    const QStringList files = words.entryList({QStringLiteral("*.json")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QJsonObject stored = QJsonDocument::fromJson(TestFiles::contents(words.filePath(files.first()))).object();
    EXPECT_EQ(stored.size(), 3);
    EXPECT_TRUE(stored.value(QStringLiteral("sign.jpg")).toObject().value(QStringLiteral("text")).toVariant().toStringList().join(u' ').contains(QStringLiteral("MARRIED")));
    EXPECT_TRUE(ProgramRun::terminate(program));
}
