/*
 * Copies and moves photos between real folders and checks what arrives, what stays behind, which
 * sequence numbers are used and what the user is told. The fixture writes the source files and
 * opens them as a sheet; a test then builds a CopyModel, adjusts it and hands it to FolderChanges,
 * or clicks through the sheet's own panel. The work goes on after that call returns, so results
 * are checked once fileTaskFinished has arrived. The sequence number, the template and the copy
 * choices live in application-wide settings, so the fixture sets or clears them around each test.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ExportWindow/CopyModel.h"
#include "Korvelo/ExportWindow/CopyView.h"
#include "Korvelo/MainWindow/FileSheets.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "KorveloCore/Photos/SequenceNumber.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/support/TmpfsMount.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QMainWindow>
#include <QPushButton>
#include <QFile>
#include <QSignalSpy>

namespace {

// The Copy/Move Photos run on a sheet of three RAW+JPEG pairs with sidecars, into a folder
// beside it; the alerts are recorded by the test.
class MainControllerCopyRun : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // Each file holds its own name, for example "B.XMP", so a test can tell from a copy's
        // bytes which original it came from, even after a rename.
        for (const char *stem : {"A", "B", "C"})
            for (const char *suffix : {".CR3", ".JPG", ".XMP"})
                write(folder() + "/shoot/" + stem + suffix, QByteArray(stem) + suffix);
        SequenceNumber::setCurrent(*SequenceNumber::parse(QStringLiteral("0001")));
        controller.windowMessages().setAlertRunner([this](const Alert &alert) {
            alerts.append(alert);
            return 0;
        });
        controller.sheetTabs().open({folder() + "/shoot"}, false, false, false, false);
        // The nine files make three photos, as a RAW, its JPEG and its sidecar count as one. The
        // listing must be complete before contexts are asked for.
        ASSERT_TRUE(Wait::until([&] { return controller.library() && controller.library()->photos().size() == 3; }));
    }

    void TearDown() override
    {
        Defaults::standard().remove(QString::fromLatin1(SequenceNumber::key));
        Defaults::standard().remove(MetadataTemplate::key);
        for (const char *key : {"copyPairing", "copyWAV", "copyApplyTemplate", "copyRenameOn", "copyRename",
                                "copyDestination", "copySubfolder", "copyFolder", "copyFolderSub", "copyOpenAfter"})
            Defaults::standard().remove(QString::fromLatin1(key));
        LibraryTest::TearDown();
    }

    // Makes the parent folder first, so a test can place a file in a destination that no copy has
    // created yet.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Hidden and system files count too, so a temporary file left behind by a run would upset the
    // expected names. Subfolders are left out.
    static QStringList everything(const QString &folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // The contexts are taken once and captured by value, so the model's function answers by
    // position from that fixed list: index 1 is B. With the pick destination the target is the
    // folder passed to runs().
    CopyModel model()
    {
        const QList<Variables::Context> contexts = controller.sheetTargets().contexts({0, 1, 2});
        CopyModel copy(controller.library()->photos(), [contexts](int i) { return contexts.at(i); });
        copy.destination = CopyModel::Destination::pick;
        return copy;
    }

    // The run with a template giving each copy a headline of its own sequence number, the
    // photos without sidecars of their own.
    CopyModel numberedCopy()
    {
        // With the sidecars gone, a headline found beside a copy can only have come from the
        // template.
        for (const char *stem : {"A", "B", "C"})
            QFile::remove(folder() + "/shoot/" + stem + ".XMP");
        MetadataTemplate numbered;
        numbered.values = {{QStringLiteral("Headline"), QStringLiteral("Shot {seqn}")}};
        numbered.apply = {QStringLiteral("Headline")};
        MetadataTemplate::setGlobal(numbered);
        CopyModel copy = model();
        copy.applyTemplate = true;
        return copy;
    }

    // The spy has to exist before the copy starts, or an early signal would be missed and the wait
    // would run out. True means that the run has ended, not that photos were copied: a run in
    // which every photo fails reports its end too.
    bool runs(const CopyModel &copy, const std::optional<QString> &picked)
    {
        QSignalSpy finished(&controller.folderChanges(), &FolderChanges::fileTaskFinished);
        controller.folderChanges().copyPhotos(copy, picked);
        return Wait::until([&] { return finished.size() == 1; });
    }

    MainController controller;
    QList<Alert> alerts;
};

TEST_F(MainControllerCopyRun, TheSheetsCopyButtonRunsTheCopyIntoThePickedFolder)
{
    controller.grid()->setSelection({0, 2});
    FileSheets(controller.commandNeighbours()).copyMovePhotos();
    auto *sheet = controller.window()->findChild<CopyView *>();
    ASSERT_NE(sheet, nullptr);
    sheet->model().destination = CopyModel::Destination::pick;
    sheet->model().renameOn = false;
    sheet->chooseFolder = [this](const QString &) { return std::optional<QString>(folder() + "/picks"); };
    QPushButton *copyButton = nullptr;
    for (QPushButton *button : sheet->findChildren<QPushButton *>())
        if (button->accessibleName() == QStringLiteral("Copy"))
            copyButton = button;
    ASSERT_NE(copyButton, nullptr);
    QSignalSpy finished(&controller.folderChanges(), &FolderChanges::fileTaskFinished);
    copyButton->click();
    ASSERT_TRUE(Wait::until([&] { return finished.size() == 1; }));
    EXPECT_EQ(everything(folder() + "/picks"),
              (QStringList{"A.CR3", "A.JPG", "A.XMP", "C.CR3", "C.JPG", "C.XMP"}));
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), "2 photos copied (verified)");
}

TEST_F(MainControllerCopyRun, RenamedCopiesTakeConsecutiveNumbersWithTheirPairsAndSidecars)
{
    CopyModel copy = model();
    copy.renameOn = true;
    // The number advances per photo, not per file, so B's three files all become Party0002 and
    // keep their own suffixes.
    copy.renameTemplate = QStringLiteral("Party{seqn}");
    ASSERT_TRUE(runs(copy, folder() + "/picks"));
    EXPECT_EQ(everything(folder() + "/picks"),
              (QStringList{"Party0001.CR3", "Party0001.JPG", "Party0001.XMP", "Party0002.CR3", "Party0002.JPG",
                           "Party0002.XMP", "Party0003.CR3", "Party0003.JPG", "Party0003.XMP"}));
    EXPECT_EQ(read(folder() + "/picks/Party0002.XMP"), "B.XMP");
    EXPECT_EQ(everything(folder() + "/shoot").size(), 9) << "a copy leaves the originals";
    // The counter holds the next free number: 1 plus 3 photos gives 4.
    EXPECT_EQ(SequenceNumber::current().text(), QStringLiteral("0004"));
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), "3 photos copied (verified)");
}

TEST_F(MainControllerCopyRun, TheTemplateNumbersTheCopiesWithoutRewindingNumbersTakenMeanwhile)
{
    const CopyModel copy = numberedCopy();
    QSignalSpy finished(&controller.folderChanges(), &FolderChanges::fileTaskFinished);
    controller.folderChanges().copyPhotos(copy, folder() + "/picks");
    // Five numbers are taken while the run is under way. Starting at 1, three for the copies and
    // five here leave 9 as the next one; a run that stored its own end at the finish would put the
    // counter back to 4.
    SequenceNumber::take(5);
    ASSERT_TRUE(Wait::until([&] { return finished.size() == 1; }));
    EXPECT_EQ(SequenceNumber::current().text(), QStringLiteral("0009"));
    // A set folds equal headlines together, so a size of three means three different ones. Which
    // photo got which is not asked here.
    QSet<QString> headlines;
    for (const char *stem : {"A", "B", "C"})
        headlines.insert(IPTC::read(QString::fromUtf8(read(folder() + "/picks/" + stem + ".XMP"))).value("Headline"));
    EXPECT_EQ(headlines.size(), 3);
    EXPECT_FALSE(headlines.contains(QString()));
    EXPECT_TRUE(alerts.isEmpty());
}

// The template follows each copy while the next photo is copied: its numbers still go to
// the photos in their order, and every sidecar holds its value once the run has reported.
TEST_F(MainControllerCopyRun, TheTemplateNumbersTheCopiesInThePhotosOrderBeforeTheRunReports)
{
    const CopyModel copy = numberedCopy();
    ASSERT_TRUE(runs(copy, folder() + "/picks"));
    QStringList headlines;
    for (const char *stem : {"A", "B", "C"})
        headlines.append(IPTC::read(QString::fromUtf8(read(folder() + "/picks/" + stem + ".XMP"))).value("Headline"));
    EXPECT_EQ(headlines, (QStringList{"Shot 0001", "Shot 0002", "Shot 0003"}));
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), "3 photos copied (verified)");
}

TEST_F(MainControllerCopyRun, AFileAtTheDestinationIsNeverReplacedUnlessAsked)
{
    write(folder() + "/picks/A.CR3", "another photographer's raw");
    ASSERT_TRUE(runs(model(), folder() + "/picks"));
    EXPECT_EQ(read(folder() + "/picks/A.CR3"), "another photographer's raw");
    // One taken name moves the whole photo: RAW and sidecar both change to the stem A-A, so they
    // still belong together.
    EXPECT_EQ(read(folder() + "/picks/A-A.CR3"), "A.CR3");
    EXPECT_EQ(read(folder() + "/picks/A-A.XMP"), "A.XMP");
    EXPECT_EQ(everything(folder() + "/picks").size(), 10);
}

TEST_F(MainControllerCopyRun, ReplacingOntoAFullDriveKeepsTheOldFilesAndTheOriginals)
{
    // A's RAW of 400 KiB cannot fit into these 256 KiB, while the few bytes of B and C can, so one
    // photo fails and two are moved.
    TmpfsMount drive(256 * 1024);
    if (!drive.isMounted())
        GTEST_SKIP() << drive.reason().toStdString();
    write(folder() + "/shoot/A.CR3", QByteArray(400 * 1024, 'x'));
    write(drive.path() + "/A.CR3", "old raw");
    write(drive.path() + "/A.XMP", "old sidecar");
    CopyModel copy = model();
    copy.move = true;
    copy.overwrite = true;
    ASSERT_TRUE(runs(copy, drive.path()));
    EXPECT_EQ(read(drive.path() + "/A.CR3"), "old raw");
    // The sidecar alone would have fitted, but the photo counts as one: when its RAW fails, the
    // old sidecar must stay as well.
    EXPECT_EQ(read(drive.path() + "/A.XMP"), "old sidecar");
    EXPECT_EQ(read(folder() + "/shoot/A.XMP"), "A.XMP") << "a photo whose copy failed stays where it was";
    EXPECT_EQ(read(folder() + "/shoot/A.CR3").size(), 400 * 1024);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, "2 of 3 photos moved");
    EXPECT_TRUE(alerts.first().informative.contains("A.CR3")) << alerts.first().informative.toStdString();
}

TEST_F(MainControllerCopyRun, AMoveLetsThePhotosGoOnlyOnceTheyArrivedAndTheSheetDropsThem)
{
    CopyModel copy = model();
    copy.move = true;
    ASSERT_TRUE(runs(copy, folder() + "/picks"));
    EXPECT_EQ(everything(folder() + "/picks").size(), 9);
    EXPECT_EQ(read(folder() + "/picks/C.JPG"), "C.JPG");
    EXPECT_TRUE(everything(folder() + "/shoot").isEmpty());
    // The run has reported, but the sheet may follow the change on disk a little later, so this is
    // waited for.
    EXPECT_TRUE(Wait::until([&] { return controller.library()->photos().isEmpty(); }));
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), "3 photos moved (verified)");
}

TEST_F(MainControllerCopyRun, PhotosWithoutADestinationAreCountedAndNamed)
{
    CopyModel copy = model();
    // The destination is a fixed folder but none is set, and no picked folder is passed either.
    // The run still ends, with one line per photo named after its RAW.
    copy.destination = CopyModel::Destination::folder;
    copy.folder.reset();
    ASSERT_TRUE(runs(copy, std::nullopt));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, "0 of 3 photos copied");
    EXPECT_EQ(alerts.first().informative, "A.CR3: no destination\nB.CR3: no destination\nC.CR3: no destination");
}

// Five photos, one of which went away after the sheet listed it: the other four are copied
// and the alert counts them.
TEST_F(MainControllerCopyRun, FourOfFivePhotosCopiedWhenOneCannotBe)
{
    for (const char *stem : {"D", "E"})
        write(folder() + "/shoot/" + stem + ".JPG", QByteArray(stem) + ".JPG");
    controller.sheetTabs().open({folder() + "/shoot"}, false, false, false, false);
    ASSERT_TRUE(Wait::until([&] { return controller.library()->photos().size() == 5; }));
    const QList<Variables::Context> contexts = controller.sheetTargets().contexts({0, 1, 2, 3, 4});
    CopyModel copy(controller.library()->photos(), [contexts](int i) { return contexts.at(i); });
    copy.destination = CopyModel::Destination::pick;
    // Removed after the model was built, so the run still has B in its list and meets the gap
    // while copying.
    for (const char *suffix : {".CR3", ".JPG", ".XMP"})
        QFile::remove(folder() + "/shoot/B" + suffix);

    ASSERT_TRUE(runs(copy, folder() + "/picks"));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, "4 of 5 photos copied");
    EXPECT_TRUE(alerts.first().informative.contains("B.CR3")) << alerts.first().informative.toStdString();
    // Failures are listed one to a line, so text without a line break names a single photo.
    EXPECT_FALSE(alerts.first().informative.contains('\n'));
    EXPECT_EQ(everything(folder() + "/picks"),
              (QStringList{"A.CR3", "A.JPG", "A.XMP", "C.CR3", "C.JPG", "C.XMP", "D.JPG", "E.JPG"}));
}

// Names that expand to a path, a colon or nothing are cleaned as every copy's are: no
// folder is made from a slash, and an empty name keeps the photo's own.
TEST_F(MainControllerCopyRun, NewNamesWithSlashesColonsOrNothingAreCleaned)
{
    struct Case
    {
        const char *renameTemplate;
        const char *stem;
    };
    // A slash alone becomes a hyphen. In the second name the slash and the colon are both replaced
    // and the number is filled in. The photo has no headline, so the third expands to nothing and
    // falls back to A.
    const Case cases[] = {{"/", "-"}, {"Day 1/Ceremony:{seqn}", "Day 1-Ceremony-0001"}, {"{headline}", "A"}};
    for (const Case &c : cases) {
        const QString picks = folder() + "/picks-" + QString::number(&c - cases);
        // Set before the context is taken, so the number in the second case does not depend on the
        // case before it.
        SequenceNumber::setCurrent(*SequenceNumber::parse(QStringLiteral("0001")));
        const Variables::Context context = controller.sheetTargets().contexts({0}).first();
        CopyModel copy({controller.library()->photos().first()}, [context](int) { return context; });
        copy.destination = CopyModel::Destination::pick;
        copy.renameOn = true;
        copy.renameTemplate = QString::fromUtf8(c.renameTemplate);
        ASSERT_TRUE(runs(copy, picks)) << c.renameTemplate;
        const QString stem = QString::fromUtf8(c.stem);
        EXPECT_EQ(everything(picks), (QStringList{stem + ".CR3", stem + ".JPG", stem + ".XMP"})) << c.renameTemplate;
        EXPECT_TRUE(alerts.isEmpty()) << c.renameTemplate;
    }
}

} // namespace
