/*
 * Drives the metadata windows and commands of the main controller against a real folder of three
 * photos and checks what ends up in the sidecars, the library, the selection and the banner. The
 * fixture writes the files, opens them as a library and connects one grid; tests then select
 * cells, call a command and read the result back. While an Info window is open, the template key
 * and added keywords go to its form, and otherwise to the photos themselves. Templates, sequence
 * number, code replacements and undo stack are shared by the whole process, so tests set them
 * first or compare with the state before.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MetadataPanels.h"
#include "Korvelo/MainWindow/PanelWindows.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetOutput.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/MetadataWindows/Credentials/CredentialsModel.h"
#include "Korvelo/MetadataWindows/Info/InfoModel.h"
#include "Korvelo/MetadataWindows/Templates/TemplateWindows.h"
#include "KorveloCore/Metadata/Templates/CodeReplacements.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "KorveloCore/Photos/SequenceNumber.h"
#include "KorveloCore/Projects/Project.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/Korvelo/MetadataWindows/FieldIds.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QUndoStack>

namespace {

// The field's key in IPTC::Values, and so it must match the metadata code letter for letter.
const QString title = QStringLiteral("Title/Object Name");

// The Info, template and Content Credentials windows opened from a sheet of three photos.
class MainControllerMetadataPanels : public LibraryTest
{
protected:
    // The sidecar and photos must exist before open() reads the folder, and the grid is connected
    // before the library is set. Only IMG_2 has a sidecar, which is why tests expect "First dance"
    // from cell 1 and an empty caption from cell 0. The NEF files hold a few bytes of text, enough
    // for names and metadata but not for a picture.
    void SetUp() override
    {
        LibraryTest::SetUp();
        controller.setGrid(&grid);
        Fixtures::writeSidecar(folder(), "IMG_2.xmp",
                               {.title = "Old title", .description = "First dance", .keywords = {"beach", "Sunset"}});
        for (const QString stem : {"IMG_1", "IMG_2", "IMG_3"})
            touch(stem + ".NEF", "raw");
        controller.setLibrary(open());
        grid.reloadData();
    }
    void TearDown() override
    {
        // Windows are closed before the keys are removed, so that anything stored on closing is
        // cleared as well. KVInfo, KVTemplate and KVIngestTemplate are the autosave names of these
        // windows.
        for (HostedWindow *window : controller.panelWindows().panels)
            window->close();
        for (const QString key : {"KVInfo", "KVTemplate", "KVIngestTemplate", "seqn", "metadataTemplate",
                                  "codeReplacementFiles", "codeReplacementDelimiter"})
            Defaults::standard().remove(key);
        LibraryTest::TearDown();
    }

    QString url(int photo) const { return controller.library()->photos().at(photo).url(); }
    // The photo in grid cell `item`, by index.
    int photoAt(int item) const { return controller.library()->visible().at(item); }
    // What the sidecar of the photo in cell `item` holds now.
    IPTC::Values sidecarValues(int item) const
    {
        // Reads the file itself and not the library's copy, which proves that a value was written
        // to disk. A sidecar that can't be opened gives empty values, the same as one without
        // fields.
        QFile sidecar(controller.library()->photos().at(photoAt(item)).sidecar());
        return sidecar.open(QIODevice::ReadOnly) ? IPTC::read(QString::fromUtf8(sidecar.readAll())) : IPTC::Values();
    }
    // The Info window opened on the cells selected now, shown and active.
    InfoModel &openInfo(const QSet<int> &selected)
    {
        // The selection comes first because showInfo takes its photos from it. Every call makes a
        // new window, so use the model returned last and not one from an earlier call.
        grid.setSelection(selected);
        controller.metadataPanels().showInfo();
        HostedWindow *window = controller.metadataPanels().infoWindow();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return *window->findChild<InfoModel *>();
    }
    void applyGlobal(const MetadataTemplate &metadataTemplate)
    {
        MetadataTemplate::setGlobal(metadataTemplate);
        controller.metadataPanels().applyTemplateKey();
    }

    // Declared before the controller and so destroyed after it, since the controller is given a
    // pointer to the grid.
    GridView grid;
    MainController controller;
};

TEST_F(MainControllerMetadataPanels, InfoStepsThroughTheSheetFromTheSelectedPhotoAndWritesOnlyWhatChanged)
{
    grid.setSelection({1});
    controller.metadataPanels().showInfo();
    HostedWindow *window = controller.metadataPanels().infoWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Metadata (IPTC) Info");
    EXPECT_EQ(window->autosaveName(), "KVInfo");
    EXPECT_EQ(window->view()->size(), QSize(1080, 720));
    EXPECT_TRUE(window->isVisible());
    auto *model = window->findChild<InfoModel *>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->items().size(), 3) << "one photo targeted: the window steps through the sheet";
    EXPECT_EQ(model->shown().index, controller.library()->visible().at(1));
    EXPECT_EQ(model->values().value(FieldIds::caption), "First dance");

    // The index is kept because shown() names another photo after go().
    const int photo = model->shown().index;
    const qint64 colorClass = controller.library()->photos().at(photo).colorClass();
    model->setValue(FieldIds::caption, QStringLiteral("Toast"));
    // Marks without a value mean "leave alone": only the rating is set, and the color class is
    // compared with the one read before.
    model->setCull({.rating = 4, .colorClass = std::nullopt, .tagged = std::nullopt});
    // Moves one photo on and saves the edits on the way; the two checks on the library below
    // depend on that save.
    model->go(1, true);
    EXPECT_EQ(controller.library()->readMetadata(photo).value(FieldIds::caption), "Toast");
    EXPECT_EQ(controller.library()->photos().at(photo).rating(), 4);
    EXPECT_EQ(controller.library()->photos().at(photo).colorClass(), colorClass) << "left alone";
    EXPECT_EQ(grid.selectedItems(), QList<int>{2}) << "the sheet follows the photo shown";

    controller.metadataPanels().showInfo();
    EXPECT_NE(controller.metadataPanels().infoWindow(), window) << "each opening replaces the window";
    EXPECT_EQ(controller.metadataPanels().infoWindow()->findChild<InfoModel *>()->items().size(), 3);
    controller.metadataPanels().infoWindow()->close();
}

// Unlike the Info window, which is new at each opening, this window is kept: closing and showing
// it again must give the same pointer.
TEST_F(MainControllerMetadataPanels, TheTemplateWindowIsMadeOnceAndReadsTheFirstSelectedPhoto)
{
    controller.metadataPanels().showTemplate();
    HostedWindow *window = controller.metadataPanels().templateWindows().globalWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Metadata (IPTC) Template");
    EXPECT_EQ(window->autosaveName(), "KVTemplate");
    EXPECT_TRUE(window->isVisible());
    window->close();
    controller.metadataPanels().showTemplate();
    EXPECT_EQ(controller.metadataPanels().templateWindows().globalWindow(), window) << "closing only hides it";
    EXPECT_TRUE(window->isVisible());

    EXPECT_EQ(controller.metadataPanels().templateWindows().selectedPhotoValues()->value(FieldIds::caption), "")
        << "nothing selected: the current photo's";
    // Both cells are selected, but the values come from the first in sheet order, cell 1. Cell 2
    // has no sidecar and would give an empty caption.
    grid.setSelection({1, 2});
    EXPECT_EQ(controller.metadataPanels().templateWindows().selectedPhotoValues()->value(FieldIds::caption), "First dance");
    window->close();
}

TEST_F(MainControllerMetadataPanels, TheIngestAndProjectTemplatesOpenTheirOwnWindows)
{
    TemplateWindows &windows = controller.metadataPanels().templateWindows();
    // The flag chooses between two windows: false leads to the global template and makes no ingest
    // window, true opens the local one.
    controller.metadataPanels().showIngestTemplate(false);
    EXPECT_EQ(windows.ingestWindow(), nullptr) << "not local: the global template";
    ASSERT_NE(windows.globalWindow(), nullptr);
    controller.metadataPanels().showIngestTemplate(true);
    ASSERT_NE(windows.ingestWindow(), nullptr);
    EXPECT_EQ(windows.ingestWindow()->windowTitle(), "Ingest Template (Local)");

    Project gala;
    gala.name = QStringLiteral("Gala");
    gala.folder = folder();
    controller.metadataPanels().showProjectTemplate(gala);
    // Project windows are looked up by the project's folder and not by its name.
    HostedWindow *project = windows.projectWindow(folder());
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->windowTitle(), "Project Template · Gala");
    EXPECT_EQ(project->autosaveName(), "KVIngestTemplate");
    for (HostedWindow *window : {windows.globalWindow(), windows.ingestWindow(), project})
        window->close();
}

// One command both opens and hides the pane. While the pane is shown, a call hides it even if
// another photo has been selected since; the next call shows the same pane again, now with the
// photo selected at that moment.
TEST_F(MainControllerMetadataPanels, CredentialsLoadTheFirstOperationPhotoIntoTheOnePane)
{
    SheetOutput &output = controller.sheetOutput();
    output.showCredentials();
    EXPECT_EQ(output.credentialsPane(), nullptr) << "nothing selected: a beep only";

    grid.setSelection({0});
    output.showCredentials();
    QWidget *pane = output.credentialsPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(output.credentialsShown());
    EXPECT_EQ(output.credentialsModel()->path(), url(controller.library()->visible().at(0)));
    EXPECT_FALSE(controller.panelWindows().panels.contains(QStringLiteral("credentials"))) << "no window of its own";

    // The command asked again hides it.
    grid.setSelection({2});
    output.showCredentials();
    EXPECT_FALSE(output.credentialsShown());

    // The report of the first photo has to arrive before the pane is shown again. Otherwise the
    // missing report at the end could simply mean that none had come yet, and wouldn't prove that
    // the old one was dropped.
    ASSERT_TRUE(Wait::until([&] { return output.credentialsModel()->report().has_value(); }));
    output.showCredentials();
    EXPECT_EQ(output.credentialsPane(), pane);
    EXPECT_TRUE(output.credentialsShown());
    EXPECT_EQ(output.credentialsModel()->path(), url(controller.library()->visible().at(2)));
    EXPECT_FALSE(output.credentialsModel()->report()) << "shown again, the photo is checked again";
}

TEST_F(MainControllerMetadataPanels, ATemplateWithTheSequenceGivesEachPhotoTheNextNumberInOneUndoStep)
{
    // Prefix A, next number 7, four digits: the three photos get A0007, A0008 and A0009 in the
    // order of the sheet, and A0010 is left as the next number.
    SequenceNumber::setCurrent({QStringLiteral("A"), 7, 4});
    MetadataTemplate numbered;
    numbered.values = {{FieldIds::caption, QStringLiteral("Frame {seqn}")}, {FieldIds::headline, QStringLiteral("Unticked")}};
    // A field is written only if it is listed here; the headline has a value but no tick, so it
    // must not reach the sidecar.
    numbered.apply = {FieldIds::caption};
    // The undo stack is static and may hold steps of other tests, so the count is compared with
    // this one. Three photos must add a single step.
    const int undoSteps = MainController::undo().count();
    grid.setSelection({0, 1, 2});
    applyGlobal(numbered);
    // Photos are written in the background and the banner comes at the end, so its text is the
    // sign that the sidecars can be read.
    ASSERT_TRUE(Wait::until([&] { return !controller.windowMessages().banner().text.isEmpty(); }));
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), "Template applied to 3 photos");
    for (int item : {0, 1, 2}) {
        EXPECT_EQ(sidecarValues(item).value(FieldIds::caption), QStringLiteral("Frame A000%1").arg(7 + item)) << item;
        EXPECT_FALSE(sidecarValues(item).contains(FieldIds::headline)) << "unticked fields stay off";
    }
    EXPECT_EQ(SequenceNumber::current().text(), "A0010");
    EXPECT_EQ(MainController::undo().count(), undoSteps + 1);

    // The Info window's fill shows the next number without taking it.
    InfoModel &info = openInfo({0});
    // Filled twice, because a fill that took the number would show A0011 the second time.
    for (int fill = 0; fill < 2; ++fill) {
        controller.metadataPanels().applyTemplateKey();
        EXPECT_EQ(info.values().value(FieldIds::caption), "Frame A0010") << "fill " << fill;
    }
    EXPECT_EQ(SequenceNumber::current().text(), "A0010");
    EXPECT_EQ(sidecarValues(0).value(FieldIds::caption), "Frame A0007") << "filling the form writes nothing";
    controller.metadataPanels().infoWindow()->close();
}

TEST_F(MainControllerMetadataPanels, ATemplateOfMarksAloneLeavesTheTextAndAnEmptyOneIsRefused)
{
    MetadataTemplate starred;
    starred.rating = 3;
    grid.setSelection({0, 1});
    applyGlobal(starred);
    ASSERT_TRUE(Wait::until([&] { return !controller.windowMessages().banner().text.isEmpty(); }));
    for (int item : {0, 1})
        EXPECT_EQ(controller.library()->photos().at(photoAt(item)).rating(), 3) << item;
    EXPECT_EQ(controller.library()->readMetadata(photoAt(1)).value(FieldIds::caption), "First dance");
    EXPECT_EQ(controller.library()->readMetadata(photoAt(1)).value(title), "Old title");

    // A refusal is announced at once, with no photo to write, so the banner is read without
    // waiting. The same holds for the empty selection below.
    applyGlobal(MetadataTemplate());
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), "The Metadata Template has no ticked fields.");
    EXPECT_EQ(controller.windowMessages().banner().color, WindowMessages::bannerColor(false, false));

    grid.setSelection({});
    // Without photos passed in, the command falls back on the selection, which is empty here.
    controller.metadataPanels().applyTemplateToPhotos(starred, std::nullopt);
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), "Select the photos to apply the template to.");
}

TEST_F(MainControllerMetadataPanels, PhotosTheTemplateCouldNotReachAreListedInAnAlert)
{
    std::optional<Alert> shown;
    // Stands in for the dialog, which would otherwise wait for a click: it keeps the alert for the
    // checks and answers with button 0.
    controller.windowMessages().setAlertRunner([&shown](const Alert &alert) {
        shown = alert;
        return 0;
    });
    MetadataTemplate captioned;
    captioned.values = {{FieldIds::caption, QStringLiteral("Toast")}};
    captioned.apply = {FieldIds::caption};
    grid.setSelection({0, 1, 2});
    // The card was pulled: the folder and everything in it are gone.
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    controller.metadataPanels().applyTemplateToPhotos(captioned, std::nullopt);
    ASSERT_TRUE(Wait::until([&] { return shown.has_value(); }));
    EXPECT_EQ(shown->message, "The template couldn't be saved to some photos");
    const QStringList lines = shown->informative.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.first().startsWith("IMG_1.NEF: ")) << qPrintable(lines.first());
}

TEST_F(MainControllerMetadataPanels, AnInfoSaveExpandsCodesAndVariablesOnlyWhereTyped)
{
    const QString table = folder() + "/codes.txt";
    // A line of the table is a code, a tab and its replacement. The files and the delimiter are
    // set before reload, which reads the table with them.
    TestFiles::put(table, "hh\tHoward Hughes\n");
    CodeReplacements::shared().setFiles({{table, true}});
    CodeReplacements::shared().setDelimiter(QStringLiteral("#"));
    CodeReplacements::shared().reload(true);

    InfoModel &info = openInfo({1});
    struct Case
    {
        QString field;
        QString typed;
        std::optional<QString> stored;
    };
    // "#hh#" is a code between delimiters and {filenamebase} a variable in braces, and both are
    // expanded on saving. The same words without those marks stay as typed. An emptied title is
    // removed from the metadata, so nullopt is expected and not an empty string.
    const QList<Case> cases{
        {FieldIds::caption, "#hh# at {filenamebase}", "Howard Hughes at IMG_2"},
        {FieldIds::headline, "filenamebase hh", "filenamebase hh"},
        {title, "", std::nullopt},
    };
    for (const Case &each : cases)
        info.setValue(each.field, each.typed);
    info.commit();
    const IPTC::Values stored = controller.library()->readMetadata(photoAt(1));
    for (const Case &each : cases)
        EXPECT_EQ(stored.contains(each.field) ? std::optional(stored.value(each.field)) : std::nullopt, each.stored)
            << each.field.toStdString();
    controller.metadataPanels().infoWindow()->close();
    // The replacements are one shared object, and TearDown only clears their settings. Emptying
    // and reloading them here keeps "hh" from being expanded in later tests.
    CodeReplacements::shared().setFiles({});
    CodeReplacements::shared().reload(true);
}

TEST_F(MainControllerMetadataPanels, AnInfoSaveAfterItsSheetClosedSavesNothingAndSaysSo)
{
    InfoModel &info = openInfo({1});
    // The path and the bytes are taken while the library is still set, because
    // controller.library() has no photos to ask once it is null.
    const QString sidecar = controller.library()->photos().at(photoAt(1)).sidecar();
    const QByteArray before = TestFiles::contents(sidecar);
    controller.setLibrary(nullptr);
    info.setValue(FieldIds::caption, QStringLiteral("Too late"));
    info.commit();
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), "The Info window's sheet was closed: nothing was saved.");
    EXPECT_EQ(TestFiles::contents(sidecar), before);
    controller.metadataPanels().infoWindow()->close();
}

TEST_F(MainControllerMetadataPanels, TheArrowKeysOfTheInfoWindowMoveTheSelectionOnlyWhenOpenedOnOnePhoto)
{
    // Opened on one photo, the window steps through the whole sheet and takes the selection along:
    // Right goes from cell 0 to cell 1.
    InfoModel &info = openInfo({0});
    QTest::keyClick(controller.metadataPanels().infoWindow(), Qt::Key_Right);
    EXPECT_EQ(info.shown().index, photoAt(1));
    EXPECT_EQ(grid.selectedItems(), QList<int>{1});

    info.setValue(FieldIds::caption, QStringLiteral("Unsaved"));
    // The runner's answer is the index of the button in the question about unsaved changes: 2 is
    // Cancel, which keeps photo and edit, and 0 is Save, which writes the caption before moving
    // on.
    info.alertRunner = [](const Alert &) { return 2; };
    QTest::keyClick(controller.metadataPanels().infoWindow(), Qt::Key_Left);
    EXPECT_EQ(info.shown().index, photoAt(1)) << "Cancel stays";
    info.alertRunner = [](const Alert &) { return 0; };
    QTest::keyClick(controller.metadataPanels().infoWindow(), Qt::Key_Left);
    EXPECT_EQ(grid.selectedItems(), QList<int>{0});
    EXPECT_EQ(controller.library()->readMetadata(photoAt(1)).value(FieldIds::caption), "Unsaved") << "Save saved first";

    // Opened on two photos, the window steps through those alone, so Right goes from cell 0
    // straight to cell 2.
    InfoModel &several = openInfo({0, 2});
    QTest::keyClick(controller.metadataPanels().infoWindow(), Qt::Key_Right);
    EXPECT_EQ(several.shown().index, photoAt(2));
    EXPECT_EQ(grid.selectedItems(), (QList<int>{0, 2})) << "opened on several photos the selection stays";
    controller.metadataPanels().infoWindow()->close();
}

TEST_F(MainControllerMetadataPanels, KeywordsJoinThePhotoOnceIgnoringCaseOrOnlyTheOpenInfoForm)
{
    grid.setSelection({1});
    // "Beach" is already there as "beach", so neither the list nor its spelling changes. "Dunes"
    // is new and goes to the end. The second case builds on the result of the first.
    for (const auto &[adding, expected] : {std::pair("Beach", "beach, Sunset"), std::pair("Dunes", "beach, Sunset, Dunes")}) {
        controller.metadataPanels().addKeywords({QString::fromUtf8(adding)}, std::nullopt, std::nullopt);
        EXPECT_EQ(controller.library()->readMetadata(photoAt(1)).value(FieldIds::keywords), expected) << adding;
    }

    InfoModel &info = openInfo({1});
    controller.metadataPanels().addKeywords({QStringLiteral("Shells")}, std::nullopt, std::nullopt);
    EXPECT_EQ(info.values().value(FieldIds::keywords), "beach, Sunset, Dunes, Shells");
    // The keyword has reached the form but not the photo: the library keeps the old list, as
    // nothing was committed.
    EXPECT_EQ(controller.library()->readMetadata(photoAt(1)).value(FieldIds::keywords), "beach, Sunset, Dunes");
    controller.metadataPanels().infoWindow()->close();
}

} // namespace
