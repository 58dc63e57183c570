/*
 * Runs the tools that rewrite photo files, or make new ones from them, through the real main
 * window over a temporary folder, and checks both what the window says and what is on disk. A test
 * writes its photos first and then opens the folder, since the helpers read the sheet that opening
 * fills. A run picks cells by file name, starts the command and waits for the banner or alert that
 * ends it. The alerts gather in one list for the whole test, and its length before and after tells
 * a question from a final report.
 */
#include "Korvelo/MainWindow/FeatureCommands/ToolFileCommands.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/Seams/Window/MainWindowViews.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "KorveloCore/Metadata/Embedded/OrientationFiles.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/PhotoTools/Tools_JpegFiles.h"
#include "KorveloCore/Previews/SidecarEdits.h"
#include "tests/support/FileDialogs.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using TestFiles::contents;
using TestFiles::put;

namespace {

// The commands on the real main window over a folder of real photos; the alerts they
// raise are noted and answered with their first button.
class ToolFileCommandsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Beep::setListener([this] { ++beeps; });
        controller.windowMessages().setAlertRunner([this](const Alert &alert) {
            alerts.append(alert);
            return 0;
        });
    }
    // The listener set in SetUp points at this fixture, so it has to be replaced before the
    // fixture is destroyed.
    void TearDown() override { Beep::setListener({}); }

    QString path(const QString &name) const { return root.filePath(name); }

    // `photos` is the exact number the sheet must reach. A fatal failure here leaves only this
    // helper; the calling test goes on.
    void open(int photos)
    {
        controller.sheetTabs().open({root.path()}, false, false, false, false);
        ASSERT_TRUE(Wait::until([&] { return controller.library() && controller.library()->photos().size() == photos; }));
    }

    // Chooses the cells whose photo has one of these file names.
    void choose(const QStringList &names)
    {
        const Library &library = *controller.library();
        QSet<int> cells;
        // A cell stands for a group, and `first(cell)` gives the index of its first photo. Only
        // that photo's name is compared, so one further down a group can't be chosen by its own
        // name. A name that matches nothing is passed over, and an empty list clears the
        // selection.
        for (int cell = 0; cell < library.groups().size(); ++cell)
            if (names.contains(library.photos().at(library.groups().first(cell)).name()))
                cells.insert(cell);
        controller.sheetTargets().selectCells(cells);
    }

    // Runs a command and waits for the banner or alert that ends it, after the `questions`
    // it asks first.
    QString run(void (ToolFileCommands::*command)(), const QStringList &names, int questions = 0)
    {
        choose(names);
        // A banner left from the run before would satisfy the wait at once and be returned as this
        // command's answer.
        controller.windowMessages().hideBanner();
        // Taken before the command starts, because its first question may come during the call
        // itself.
        const qsizetype alertsBefore = alerts.size();
        (ToolFileCommands(controller.commandNeighbours()).*command)();
        // Questions don't count as the end. With no alerts before and one question, the first
        // alert gives 1 > 0 + 1, which is false, so the wait goes on until a banner shows or a
        // second alert comes.
        const auto told = [&] { return !banner().isEmpty() || alerts.size() > alertsBefore + questions; };
        EXPECT_TRUE(Wait::until(told)) << names.join(u',').toStdString();
        return banner().isEmpty() ? alerts.last().message : banner();
    }

    // A hidden banner reads as empty whatever text it still holds, which is what lets `run` take
    // an empty string as "nothing told yet".
    QString banner() const
    {
        return controller.windowMessages().banner().shown ? controller.windowMessages().banner().text.trimmed() : QString();
    }

    // Declared before the controller and so destroyed after it: the folder is still there while
    // the window closes down.
    QTemporaryDir root;
    MainController controller;
    QList<Alert> alerts;
    int beeps = 0;
};

} // namespace

// A JPEG lying on its side and a TIFF: only the JPEG is asked about and turned upright,
// its original kept under the backup root; the TIFF stays byte for byte.
TEST_F(ToolFileCommandsTest, ApplyRotationTurnsOnlyTheJpeg)
{
    Fixtures::JpegFields jpeg;
    jpeg.orientation = 6;
    Fixtures::writeJpeg(root.path(), QStringLiteral("IMG_1.JPG"), jpeg);
    // The TIFF gets the same orientation as the JPEG, so it is left alone for its file type and
    // not for want of a turn.
    Fixtures::TiffFields tiff;
    tiff.orientation = 6;
    Fixtures::writeTiff(root.path(), QStringLiteral("IMG_2.TIF"), tiff);
    // Both files are read before the folder is opened, so the later comparisons are with the bytes
    // as they were before any command.
    const QByteArray camera = contents(path(QStringLiteral("IMG_1.JPG")));
    const QByteArray tiffBytes = contents(path(QStringLiteral("IMG_2.TIF")));
    open(2);

    // The 1 is the question about turning pixels. Left at 0, the wait could end on that question
    // and return its text instead of the report.
    EXPECT_EQ(run(&ToolFileCommands::applyRotation, {"IMG_1.JPG", "IMG_2.TIF"}, 1), QStringLiteral("Rotation applied: 1 photo"));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Turn the pixels of 1 JPEG upright?"));
    EXPECT_EQ(alerts[0].buttons, (QStringList{QStringLiteral("Rotate"), QStringLiteral("Cancel")}));
    EXPECT_TRUE(alerts[0].informative.startsWith(QStringLiteral("Korvelo turns them losslessly")));
    // Orientation 1 means upright: the pixels have been turned, so the tag no longer asks for a
    // turn. The backup must equal the bytes from before the command.
    EXPECT_EQ(OrientationFiles::ofFile(path(QStringLiteral("IMG_1.JPG"))), 1);
    EXPECT_EQ(contents(XMP::backupPath(path(QStringLiteral("IMG_1.JPG")), Library::backupRoot())), camera);
    EXPECT_EQ(contents(path(QStringLiteral("IMG_2.TIF"))), tiffBytes);
    EXPECT_FALSE(QFile::exists(XMP::backupPath(path(QStringLiteral("IMG_2.TIF")), Library::backupRoot())));

    // `choose` looks the photos up in the current library, so the sheet has to list both again
    // before the next run.
    ASSERT_TRUE(Wait::until([&] { return controller.library() && controller.library()->photos().size() == 2; }));
    EXPECT_EQ(run(&ToolFileCommands::applyRotation, {"IMG_2.TIF"}),
              QStringLiteral("Apply Rotation works on JPEG/TIFF/HEIC files; RAW files stay soft-rotated."));
    EXPECT_EQ(alerts.size(), 1);
}

// The file commands' reports: one banner for Trim and Embed ICC, counting files; photo by
// photo for Extract, with an alert naming the photos that failed.
TEST_F(ToolFileCommandsTest, FileCommandsReportWhatTheyChanged)
{
    Fixtures::writeJpeg(root.path(), QStringLiteral("IMG_1.JPG"));
    Fixtures::writeJpeg(root.path(), QStringLiteral("IMG_2.JPG"));
    ImageFiles::copySample(QStringLiteral("Panasonic.rw2"), root.path(), QStringLiteral("P1000.RW2"));
    ImageFiles::copySample(QStringLiteral("CanonRaw.cr2"), root.path(), QStringLiteral("IMG_3.CR2"));
    // Gives Trim 500 bytes to take off after the end of IMG_1. IMG_2 gets none, so the first case
    // reports one JPEG out of the two.
    put(path(QStringLiteral("IMG_1.JPG")), contents(path(QStringLiteral("IMG_1.JPG"))) + QByteArray(500, 'x'));
    open(4);

    struct Case
    {
        void (ToolFileCommands::*command)();
        QStringList photos;
        const char *told;
    };
    // The order matters, since each case works on the files the earlier ones left. The first trim
    // takes IMG_1's tail, so the second finds 0; the first Embed ICC gives both JPEGs a profile,
    // so the next adds 0. A JPEG chosen for Extract is neither counted nor failed, while the CR2
    // fails and turns the last report into "1 of 2 done".
    const Case cases[] = {
        {&ToolFileCommands::trimJPEGs, {"IMG_1.JPG", "IMG_2.JPG", "P1000.RW2"}, "Trimmed 1 JPEG; the rest had nothing after their end."},
        {&ToolFileCommands::trimJPEGs, {"IMG_1.JPG", "P1000.RW2"}, "Trimmed 0 JPEGs; the rest had nothing after their end."},
        {&ToolFileCommands::embedICC, {"IMG_1.JPG", "IMG_2.JPG"}, "sRGB profile added to 2 JPEGs (the others had one)."},
        {&ToolFileCommands::embedICC, {"IMG_1.JPG", "IMG_2.JPG"}, "sRGB profile added to 0 JPEGs (the others had one)."},
        {&ToolFileCommands::extractPreviews, {"IMG_1.JPG"}, "JPEG previews extracted: 0 photos"},
        {&ToolFileCommands::extractPreviews, {"P1000.RW2", "IMG_1.JPG"}, "JPEG previews extracted: 1 photo"},
        {&ToolFileCommands::extractPreviews, {"IMG_3.CR2", "P1000.RW2"}, "JPEG previews extracted: 1 of 2 done"},
    };
    for (const Case &each : cases) {
        // At least four and not exactly four, because Extract writes its JPEGs into this same
        // folder and the sheet may grow.
        ASSERT_TRUE(Wait::until([&] { return controller.library() && controller.library()->photos().size() >= 4; }));
        EXPECT_EQ(run(each.command, each.photos), QLatin1String(each.told)) << each.told;
    }
    // The picture's end is the file's end, so no stray byte is left, even after the profile was
    // put in following the trim.
    EXPECT_EQ(Tools::jpegEnd(contents(path(QStringLiteral("IMG_1.JPG")))), contents(path(QStringLiteral("IMG_1.JPG"))).size());
    // Two of the cases extract from P1000.RW2, and both files remain: the second run didn't write
    // over the first one's preview.
    EXPECT_EQ(QDir(root.path()).entryList({QStringLiteral("P1000*.JPG")}, QDir::Files).size(), 2) << "one preview a run";
    EXPECT_EQ(alerts.last().informative, QStringLiteral("IMG_3.CR2: couldn't read the picture")) << "the name once";

    // A JPEG its owner locked can't be trimmed: its line stands alone in a red banner.
    const QString locked = path(QStringLiteral("IMG_2.JPG"));
    // The tail gives Trim a reason to write to this file; without it the photo would be among
    // those with nothing after their end. It has to be added before the write permission goes.
    put(locked, contents(locked) + QByteArray(100, 'x'));
    QFile::setPermissions(locked, QFileDevice::ReadOwner);
    const QString told = run(&ToolFileCommands::trimJPEGs, {"IMG_1.JPG", "IMG_2.JPG"});
    EXPECT_TRUE(told.startsWith(QStringLiteral("IMG_2.JPG: "))) << told.toStdString();
    EXPECT_EQ(controller.windowMessages().banner().color, WindowMessages::bannerColor(false, false));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Without the converter the banner says so, whatever is chosen; with one (a stand-in
// script), the chosen RAWs other than DNGs go to it in one run into the folder chosen,
// under a task row that goes when the run ends.
TEST_F(ToolFileCommandsTest, ConvertToDngRunsTheConverterOnceUnderATaskRow)
{
    Fixtures::writeJpeg(root.path(), QStringLiteral("IMG_1.JPG"));
    Fixtures::writeDng(root.path(), QStringLiteral("IMG_2.DNG"));
    ImageFiles::copySample(QStringLiteral("Panasonic.rw2"), root.path(), QStringLiteral("P1000.RW2"));
    open(3);
    // The converter is a setting shared beyond this test, so the one found here is kept and put
    // back at the end.
    const std::optional<QString> installed = SidecarEdits::converter();
    // The photo chosen next is a JPEG, which couldn't be converted anyway. Getting the message
    // about the converter shows that this check comes before the photos are looked at.
    SidecarEdits::setConverter(std::nullopt);
    EXPECT_EQ(run(&ToolFileCommands::convertToDNG, {"IMG_1.JPG"}),
              QStringLiteral("Convert to DNG needs Adobe DNG Converter, which has no Linux version."));

    QTemporaryDir tools;
    const QString arguments = tools.filePath(QStringLiteral("arguments"));
    const QString script = tools.filePath(QStringLiteral("converter"));
    // The script writes each argument on a line of its own and appends to the file, so a second
    // start would show up as extra lines instead of replacing the first.
    put(script, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(arguments).toUtf8());
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    SidecarEdits::setConverter(script);
    // Nothing to convert: no folder asked for, nothing said.
    choose({QStringLiteral("IMG_1.JPG"), QStringLiteral("IMG_2.DNG")});
    // `run` can't be used here: it waits for a banner or an alert, and this command should give
    // neither.
    controller.windowMessages().hideBanner();
    ToolFileCommands(controller.commandNeighbours()).convertToDNG();
    EXPECT_EQ(banner(), QString());

    QStringList rows;
    // Notes the first row's title at each change, or an empty string when there are no rows. A
    // title followed by an empty string therefore means that the row came and went.
    QObject::connect(controller.views().navigator, &Sidebar::tasksChanged, [&] {
        rows.append(controller.views().navigator->tasks().isEmpty() ? QString() : controller.views().navigator->tasks()[0].title);
    });
    QTemporaryDir out;
    // The answer is set up before the command opens its dialog; the string returned receives what
    // the dialog asked.
    const std::shared_ptr<QString> asked = answerFileDialog(out.path());
    EXPECT_EQ(run(&ToolFileCommands::convertToDNG, {"P1000.RW2", "IMG_2.DNG", "IMG_1.JPG"}), QStringLiteral("Converted 1 photos to DNG"));
    EXPECT_EQ(*asked, QStringLiteral("Save the DNG files in"));
    // The whole file is compared, so this also shows that the earlier run with nothing to convert
    // never started the script, and that the DNG and the JPEG weren't passed on.
    EXPECT_EQ(contents(arguments), (QStringList{"-c", "-p2", "-d", out.path(), path(QStringLiteral("P1000.RW2"))}.join(u'\n') + u'\n').toUtf8());
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Converting 1 to DNG"), QString()}));

    // A converter that fails: the row goes, and an alert says so.
    put(script, QByteArrayLiteral("#!/bin/sh\nexit 3\n"));
    answerFileDialog(out.path());
    // This failure comes in a message box and not through the alert runner, so `run` would not see
    // it. The watcher has to be in place before the command starts.
    const std::shared_ptr<ShownBox> shown = dismissBoxWhenShown();
    choose({QStringLiteral("P1000.RW2")});
    ToolFileCommands(controller.commandNeighbours()).convertToDNG();
    EXPECT_TRUE(Wait::until([&] { return !shown->text.isEmpty(); }));
    EXPECT_EQ(shown->text, QStringLiteral("Convert to DNG failed"));
    EXPECT_FALSE(shown->informative.isEmpty());
    // The first two entries belong to the successful run; the failed one must add the same pair.
    EXPECT_EQ(rows.mid(2), (QStringList{QStringLiteral("Converting 1 to DNG"), QString()}));
    // Puts back what was set before the test, which may be no converter at all.
    SidecarEdits::setConverter(installed);
}

// Nothing chosen: a beep and the command's own words.
TEST_F(ToolFileCommandsTest, NothingChosenIsSaidWithTheCommandsVerb)
{
    Fixtures::writeJpeg(root.path(), QStringLiteral("IMG_1.JPG"));
    open(1);
    const std::pair<void (ToolFileCommands::*)(), const char *> commands[] = {
        {&ToolFileCommands::applyRotation, "rotate"},    {&ToolFileCommands::trimJPEGs, "trim"},
        {&ToolFileCommands::embedICC, "update"},         {&ToolFileCommands::extractPreviews, "extract from"},
        {&ToolFileCommands::convertToDNG, "convert"},
    };
    // An empty list chooses nothing. The converter isn't set in this test, so Convert to DNG must
    // notice the empty choice before it looks for one, or its message would depend on the machine.
    for (const auto &[command, verb] : commands)
        EXPECT_EQ(run(command, {}), QStringLiteral("Select the photos to %1 first.").arg(QLatin1String(verb)));
    // One beep for each of the five commands. The words come in the banner, so no alert is raised.
    EXPECT_EQ(beeps, 5);
    EXPECT_TRUE(alerts.isEmpty());
}
