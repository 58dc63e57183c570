// File > Export's run without its window: the job handed to the command as the window will
// hand it, real JPEGs through the real export engine, the folder and save questions
// answered in their dialogs, the written files shown by a file manager on the test's bus.
#include "Korvelo/MainWindow/FeatureCommands/ExportCommand.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ExportWindow/ExportDialogModel.h"
#include "Korvelo/ExportWindow/ExportDialogView.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "Korvelo/SocialCrop/SocialCropModel.h"
#include "Korvelo/SocialCrop/SocialCropView.h"
#include "KorveloCore/Ingest/Planning/FolderPlan.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "KorveloCore/Photos/SequenceNumber.h"
#include "KorveloCore/Projects/Project.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/FakeMount.h"
#include "tests/support/FileManagerStandIn.h"
#include "tests/support/Fixtures.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/Named.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"
#include "tests/support/Wait.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Takes the pages the program asks the desktop to open.
class PageOpener : public QObject
{
    Q_OBJECT

public:
    // The handler is set for the whole process and by URL scheme, so a local page the program
    // opens through QDesktopServices reaches `open` instead of a browser. Qt finds that method by
    // its name as text, which is why it has to be a slot of a Q_OBJECT class and why the moc
    // output is included further down.
    PageOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Qt would go on calling the registered object after it is gone, so the scheme is given back
    // before the object dies.
    ~PageOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// Gives each test its own folder, controller and list of alerts. The usual course is `jpeg` to
// make photos, `openSheet` to load them, then `run`, or ExportCommand directly when a dialog must
// be answered on the way. Results are read from the banner, `alerts`, the files on disk and the
// paths the file manager was asked to show.
class ExportCommandTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(standIn.isRegistered());
        // Alerts are recorded and answered with 0 at once, so a failed export can't stop the test
        // at a box waiting for a click.
        controller.windowMessages().setAlertRunner([this](const Alert &alert) {
            alerts.append(alert);
            return 0;
        });
        // A known start makes numbered names predictable: three photos take 41, 42 and 43 and
        // leave 44 as the current number.
        SequenceNumber::setCurrent(*SequenceNumber::parse(QStringLiteral("41")));
    }
    void TearDown() override
    {
        // The sequence number, the job entry and the global template are kept in the settings
        // rather than in the fixture, so they would carry over into the next test if they weren't
        // removed here.
        for (const char *key : {SequenceNumber::key, "exportJob"})
            Defaults::standard().remove(QString::fromLatin1(key));
        Defaults::standard().remove(MetadataTemplate::key);
    }

    QString path(const QString &relative) const { return root.filePath(relative); }
    // A small real JPEG `name` in the folder `relative`, made as needed.
    void jpeg(const QString &relative, const QString &name) const
    {
        // mkpath makes missing parents as well and succeeds when the folder exists, so several
        // photos can go into one folder by repeated calls.
        QDir().mkpath(path(relative));
        Fixtures::writeJpeg(path(relative), name);
    }

    // The sheet of `folders` (made as needed), its photos in order.
    void openSheet(const QStringList &folders)
    {
        QStringList paths;
        for (const QString &folder : folders)
            paths.append(path(folder));
        controller.sheetTabs().open(paths, false, false, false, false);
        // The library is filled some time after `open` returns. At least one of the folders must
        // hold a photo, or this wait runs out. A failed ASSERT here leaves just this helper; the
        // calling test carries on.
        ASSERT_TRUE(Wait::until([&] { return controller.library() && !controller.library()->photos().isEmpty(); }));
    }
    // A photo's id here is its index in the library, so the list runs from 0 to the count less one
    // and must be taken after the sheet has loaded.
    QList<int> allPhotos() const
    {
        QList<int> ids;
        for (int i = 0; i < controller.library()->photos().size(); ++i)
            ids.append(i);
        return ids;
    }

    // Runs `job` on every photo of the sheet with their contexts (changed by `adjust`)
    // and waits for its banner or alert.
    void run(const ExportJob &job, const std::function<void(Variables::Context &)> &adjust = {})
    {
        // Contexts come in the order of the ids, one for each photo, and `adjust` changes these
        // copies just before they are handed over.
        QList<Variables::Context> contexts = controller.sheetTargets().contexts(allPhotos());
        if (adjust)
            for (Variables::Context &context : contexts)
                adjust(context);
        // The command is a temporary, gone at the end of this statement, so the outcome has to be
        // watched for on the controller.
        ExportCommand(controller.commandNeighbours()).runExport(job, allPhotos(), contexts, std::nullopt);
        // Either ending counts, so a failing export ends the wait as promptly as a good one. A
        // banner or alert left from an earlier run would satisfy it immediately; tests that run
        // twice hide the banner in between.
        ASSERT_TRUE(Wait::until([&] { return controller.windowMessages().banner().shown || !alerts.isEmpty(); }));
    }
    QString banner() const { return controller.windowMessages().banner().text.trimmed(); }

    // Hidden files are listed too, so a leftover dot file would show up as an extra entry. A
    // folder that doesn't exist gives an empty list, which lets tests check for "nothing written"
    // without making the folder first.
    static QStringList files(const QString &folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Everything but the destination keeps the job's defaults, among them JPEG as the format. The
    // folder needn't exist yet.
    ExportJob intoFolder(const QString &folder) const
    {
        ExportJob job;
        job.location = ExportJob::Location::Folder;
        job.folderPath = path(folder);
        return job;
    }

    FileManagerStandIn standIn;
    // Members are destroyed in reverse order, so with the folder declared ahead of the controller
    // its files are deleted after the controller has gone.
    QTemporaryDir root;
    MainController controller;
    QList<Alert> alerts;
};

// The file dialog up over the main window (a closed one may linger until deleted).
QFileDialog *shownFileDialog(QMainWindow *window)
{
    for (QFileDialog *dialog : window->findChildren<QFileDialog *>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

// Answers the file dialog of the main window with `target` once it is up.
void answerFileDialog(QMainWindow *window, const QString &target)
{
    ASSERT_TRUE(Wait::until([&] { return shownFileDialog(window) != nullptr; }));
    QFileDialog *dialog = shownFileDialog(window);
    // The dialog takes a folder and a name separately. For "lists/Gala.txt" that is "lists" and
    // "Gala.txt"; for the folder "site" it is the test's root and "site", so the same helper
    // answers save and folder questions.
    dialog->setDirectory(QFileInfo(target).path());
    dialog->selectFile(QFileInfo(target).fileName());
    // QFileDialog overrides `accept` as protected, while QDialog's is public. The call through the
    // base class compiles and, being virtual, still runs the file dialog's own version.
    static_cast<QDialog *>(dialog)->accept();
}

TEST_F(ExportCommandTest, PhotosOfOneNameFromTwoFoldersTakeALetterOrAreSkipped)
{
    jpeg(QStringLiteral("Day 1"), QStringLiteral("IMG_0001.JPG"));
    jpeg(QStringLiteral("Day 2"), QStringLiteral("IMG_0001.JPG"));
    openSheet({QStringLiteral("Day 1"), QStringLiteral("Day 2")});
    // One policy for a name already taken, with the files and the banner it should lead to.
    struct Row
    {
        ExportJob::Existing existing;
        QStringList written;
        QString banner;
    };
    // Two photos named IMG_0001 meet in one folder. Numbering keeps both, the second as
    // IMG_0001-A; skipping writes one and counts the other in the banner. The lists are in the
    // order `files` sorts them, where "-" comes before ".".
    const Row rows[] = {
        {ExportJob::Existing::Number, {"IMG_0001-A.jpg", "IMG_0001.jpg"}, "Exported 2 photos as JPEG"},
        {ExportJob::Existing::Skip, {"IMG_0001.jpg"}, "Exported 1 photo as JPEG (1 skipped: already there)"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.banner.toStdString());
        // The first row's banner would otherwise end the second row's wait before its export had
        // finished.
        controller.windowMessages().hideBanner();
        // Each policy gets a folder of its own, so the files of the first row can't count as
        // already there in the second.
        const QString out = QStringLiteral("out ") + QString::number(int(row.existing));
        ExportJob job = intoFolder(out);
        job.existing = row.existing;
        run(job);
        EXPECT_EQ(files(path(out)), row.written);
        EXPECT_EQ(banner(), row.banner);
        EXPECT_EQ(ExportJob::saved(), job) << "the job started is the one remembered";
        QStringList shown;
        for (const QString &name : row.written)
            shown.append(QDir(path(out)).filePath(name));
        // Both lists are sorted because the test is about which files are shown, not the order in
        // which they are asked for.
        shown.sort();
        QStringList asked = standIn.shownPaths();
        asked.sort();
        EXPECT_EQ(asked, shown);
        // The export's entry among the navigator's tasks must be gone once the run has reported.
        EXPECT_TRUE(controller.views().navigator->tasks().isEmpty());
    }
    EXPECT_TRUE(alerts.isEmpty());
}

// A chosen folder's drive is remembered when photos go there, so that with the drive
// unplugged the next export fails rather than writing into its empty mount point.
TEST_F(ExportCommandTest, AChosenFolderOnADriveNoLongerPluggedInGetsNothing)
{
    jpeg(QStringLiteral("shoot"), QStringLiteral("A.JPG"));
    openSheet({QStringLiteral("shoot")});
    // An ordinary folder plays the mount point. It stays on disk after the mount is taken from the
    // list, just as an empty mount point does when its drive is unplugged.
    QDir().mkpath(path("drive"));
    Volumes::shared().setFakeMounts({fakeMount("/", "ext4"), fakeMount(path("drive"), "ext4")});
    const ExportJob job = intoFolder(QStringLiteral("drive/Client"));
    run(job);
    EXPECT_EQ(banner(), "Exported 1 photo as JPEG");
    // The first run's folder is removed so that the last check can tell whether the second run
    // made it again.
    QDir(path("drive/Client")).removeRecursively();
    controller.windowMessages().hideBanner();

    Volumes::shared().setFakeMounts({fakeMount("/", "ext4")});
    run(job);
    // The real mounts come back and the remembered drives are cleared before the assertions,
    // because a failed ASSERT returns at once and would leave this state to later tests.
    Volumes::shared().useRealMounts();
    Defaults::standard().remove(Volumes::rememberedDrivesKey);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].message, "0 of 1 photos exported");
    // The reason names the drive's mount point, not the folder inside it that the job asked for.
    EXPECT_EQ(alerts[0].informative, "A.JPG: drive not connected (" + path("drive") + ")");
    EXPECT_FALSE(QFileInfo::exists(path("drive/Client")));
}

TEST_F(ExportCommandTest, OneUnreadablePhotoOfTenFailsAloneAndTheNineAreShown)
{
    // The number is padded to four digits, giving IMG_0001 to IMG_0009, and the broken file takes
    // the tenth place.
    for (int i = 1; i <= 9; ++i)
        jpeg(QStringLiteral("shoot"), QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
    TestFiles::put(path("shoot/IMG_0010.JPG"), "not a picture");
    openSheet({QStringLiteral("shoot")});
    run(intoFolder(QStringLiteral("out")));
    // A run with any failure in it reports through an alert that gives the count and the failed
    // file's reason, even though nine photos were written.
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].message, "9 of 10 photos exported");
    EXPECT_EQ(alerts[0].informative, "IMG_0010.JPG: couldn't read the picture");
    EXPECT_EQ(files(path("out")).size(), 9);
    EXPECT_EQ(standIn.shownPaths().size(), 9);
}

// The crop sheet comes between the window and the run: cancelled, nothing is written;
// confirmed, the photos take the size picked in it rather than the job's.
TEST_F(ExportCommandTest, ASocialSizeExportsOnlyWhatTheCropSheetConfirms)
{
    jpeg(QStringLiteral("shoot"), QStringLiteral("A.JPG"));
    openSheet({QStringLiteral("shoot")});
    const QList<SocialSize> sizes = SocialSize::standard();
    // Two different sizes are needed: the job carries the first and the crop sheet picks the
    // second, so the written picture shows which one was used.
    ASSERT_GE(sizes.size(), 2);
    ExportJob job = intoFolder(QStringLiteral("out"));
    job.settings.scaling = ExportSettings::Scaling::Social;
    job.settings.social = sizes[0];
    // The fixture's JPEG is small, so enlarging has to be allowed for the output to reach the
    // exact size checked below.
    job.settings.dontEnlarge = false;
    for (const char *button : {"Cancel", "Export"}) {
        SCOPED_TRACE(button);
        ExportCommand(controller.commandNeighbours()).runExport(job, allPhotos(), controller.sheetTargets().contexts(allPhotos()), {});
        SocialCropView *view = nullptr;
        ASSERT_TRUE(Wait::until([&] { return (view = controller.window()->findChild<SocialCropView *>()) != nullptr; }));
        view->model().chooseSize(sizes[1].name);
        QPushButton *press = named<QPushButton>(view, QString::fromLatin1(button));
        ASSERT_TRUE(press);
        press->click();
        // The view must be gone before the next pass, or `findChild` could return the cancelled
        // one.
        ASSERT_TRUE(Wait::until([&] { return controller.window()->findChild<SocialCropView *>() == nullptr; }));
    }
    ASSERT_TRUE(Wait::until([&] { return controller.windowMessages().banner().shown; }));
    EXPECT_EQ(banner(), "Exported 1 photo as JPEG");
    ASSERT_EQ(files(path("out")), QStringList{"A.jpg"});
    // The expected size is that of `sizes[1]`, the one chosen in the sheet; the job asked for
    // `sizes[0]`.
    EXPECT_EQ(QImageReader(path("out/A.jpg")).size(), QSize(int(sizes[1].width), int(sizes[1].height)));
}

TEST_F(ExportCommandTest, OpeningTheWrittenFilesOpensEachFolderOnceInOneNewTab)
{
    jpeg(QStringLiteral("Day 1"), QStringLiteral("A.JPG"));
    jpeg(QStringLiteral("Day 1"), QStringLiteral("B.JPG"));
    jpeg(QStringLiteral("Day 2"), QStringLiteral("C.JPG"));
    openSheet({QStringLiteral("Day 1"), QStringLiteral("Day 2")});
    // Counted before the run, so the test can tell one new tab from one for each folder.
    const qsizetype tabs = controller.sheetTabs().tabs().size();
    ExportJob job;
    job.after = ExportJob::After::Sheet;
    ExportCommand(controller.commandNeighbours()).runExport(job, allPhotos(), controller.sheetTargets().contexts(allPhotos()), {});
    ASSERT_TRUE(Wait::until([&] { return controller.sheetTabs().tabs().size() > tabs; }));
    EXPECT_EQ(controller.sheetTabs().tabs().size(), tabs + 1);
    ASSERT_TRUE(Wait::until([&] { return controller.library() && controller.library()->photos().size() == 3; }));
    // By default the job writes into a JPEG folder beside the originals. Day 1 gave two files yet
    // appears once.
    EXPECT_EQ(controller.library()->folders(), (QStringList{path("Day 1/JPEG"), path("Day 2/JPEG")}));
    // Opening the files as a sheet takes the place of showing them in the file manager.
    EXPECT_TRUE(standIn.shown().isEmpty());
}

// Numbers are taken once, before any file is written; the watermark sees them too. Names
// filled from metadata stay one name inside their folder, however hostile the value.
TEST_F(ExportCommandTest, NamesAreNumberedAndCleanedBeforeAnythingIsWritten)
{
    for (const char *name : {"A.JPG", "B.JPG", "C.JPG"})
        jpeg(QStringLiteral("shoot"), QString::fromLatin1(name));
    openSheet({QStringLiteral("shoot")});
    ExportJob job = intoFolder(QStringLiteral("out"));
    job.renameOn = true;
    job.rename = QStringLiteral("{headline}_{seqn}");
    job.watermarkOn = true;
    job.watermark.text = QStringLiteral("No. {seqn}");
    job.subfolder = QStringLiteral("unused");
    QList<Variables::Context> contexts = controller.sheetTargets().contexts(allPhotos());
    for (Variables::Context &context : contexts)
        context.iptc[QStringLiteral("Headline")] = QStringLiteral("../../evil\nline");
    // `planPhotos` is static and settles names, folders and texts without writing. It still uses
    // up sequence numbers: three photos move the current one from 41 to 44, and the third photo's
    // watermark reads 43.
    const ExportCommand::PhotoRun planned =
        ExportCommand::planPhotos(job, controller.library()->photos(), contexts, std::nullopt, {});
    EXPECT_EQ(SequenceNumber::current().text(), QStringLiteral("44"));
    EXPECT_TRUE(files(path("out")).isEmpty());
    ASSERT_EQ(planned.items.size(), 3);
    EXPECT_EQ(planned.items[2].watermarkText, QStringLiteral("No. 43"));

    // Planning has already used 41 to 43, so the number is set back for the real run to take the
    // same ones.
    SequenceNumber::setCurrent(*SequenceNumber::parse(QStringLiteral("41")));
    run(job, [](Variables::Context &context) { context.iptc[QStringLiteral("Headline")] = "../../evil\nline"; });
    // In "../../evil\nline" each slash becomes a dash, the line break is dropped and the leading
    // dots go, which leaves "-..-evilline". The files lie directly in "out", since the job's
    // subfolder has no part when a folder was chosen.
    EXPECT_EQ(files(path("out")), (QStringList{"-..-evilline_41.jpg", "-..-evilline_42.jpg", "-..-evilline_43.jpg"}));
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"out", "shoot"}))
        << "nothing outside the destination";
    // The name and the watermark both use the number, yet each photo moves it on by one, not two.
    EXPECT_EQ(SequenceNumber::current().text(), QStringLiteral("44"));
}

TEST_F(ExportCommandTest, DestinationsFollowTheLocationAndTheProject)
{
    jpeg(QStringLiteral("Wedding/RAWS/Day 1"), QStringLiteral("IMG_1.JPG"));
    Project project;
    project.name = QStringLiteral("Wedding");
    project.folder = path("Wedding");
    project.rawsAndFinals = true;
    project.save();
    // Forgotten after the save and before the sheet opens, so that looking up the photo's project
    // finds the one just written.
    Project::forgetLookups();
    jpeg(QStringLiteral("loose"), QStringLiteral("IMG_2.JPG"));
    // The order of the folders fixes the order of the results: item 0 is the project's photo and
    // item 1 the loose one.
    openSheet({QStringLiteral("Wedding/RAWS/Day 1"), QStringLiteral("loose")});
    const QList<Photo> photos = controller.library()->photos();
    QList<Variables::Context> contexts = controller.sheetTargets().contexts(allPhotos());
    for (Variables::Context &context : contexts)
        context.iptc[QStringLiteral("Headline")] = QStringLiteral("a/../b\n");
    // `picked` is the answer to the folder question, empty when there was none. An empty entry in
    // `expected` means that the photo has no destination.
    struct Row
    {
        const char *name;
        ExportJob::Location location;
        QString subfolder;
        std::optional<QString> picked;
        QList<std::optional<QString>> expected;
    };
    // A typed subfolder is split at its slashes and each level trimmed, and a filled value has its
    // own slashes turned to dashes. "  Day 1 / {headline}  " with the headline "a/../b" plus a
    // line break therefore gives two levels, "Day 1" and "a-..-b", not more.
    const Row rows[] = {
        {"a project's RAW photo goes to its finals", ExportJob::Location::Subfolder, "JPEG", std::nullopt,
         {path("Wedding/FINALS/Exports/JPEG"), path("loose/JPEG")}},
        {"levels typed with / nest; filled values never do", ExportJob::Location::Subfolder,
         "  Day 1 / {headline}  ", std::nullopt,
         {path("Wedding/FINALS/Exports/Day 1/a-..-b"), path("loose/Day 1/a-..-b")}},
        {"an empty subfolder is the start itself", ExportJob::Location::Subfolder, "", std::nullopt,
         {path("Wedding/FINALS/Exports"), path("loose")}},
        {"beside the originals", ExportJob::Location::Original, "JPEG", std::nullopt,
         {path("Wedding/RAWS/Day 1"), path("loose")}},
        {"asked, and answered", ExportJob::Location::Ask, "JPEG", path("picked"), {path("picked"), path("picked")}},
        {"asked, and not answered", ExportJob::Location::Ask, "JPEG", std::nullopt, {std::nullopt, std::nullopt}},
        {"a chosen folder never set", ExportJob::Location::Folder, "JPEG", std::nullopt, {std::nullopt, std::nullopt}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ExportJob job;
        job.location = row.location;
        job.subfolder = row.subfolder;
        const ExportCommand::PhotoRun planned = ExportCommand::planPhotos(job, photos, contexts, row.picked, {});
        ASSERT_EQ(planned.items.size(), 2);
        EXPECT_EQ(planned.items[0].folder, row.expected[0]);
        EXPECT_EQ(planned.items[1].folder, row.expected[1]);
    }
}

TEST_F(ExportCommandTest, TheTemplatesValuesReplaceThePhotosAndEmptyOnesAreLeftOut)
{
    jpeg(QStringLiteral("shoot"), QStringLiteral("A.JPG"));
    openSheet({QStringLiteral("shoot")});
    MetadataTemplate global;
    // {filenamebase} is filled for each photo, so A.JPG gets "Gala A". City is on the apply list
    // with an empty value, to see what that does to a photo that has one.
    global.values = {{QStringLiteral("Headline"), QStringLiteral("Gala {filenamebase}")},
                     {QStringLiteral("City"), QString()}};
    global.apply = {QStringLiteral("Headline"), QStringLiteral("City")};
    MetadataTemplate::setGlobal(global);
    QList<Variables::Context> contexts = controller.sheetTargets().contexts(allPhotos());
    contexts[0].iptc = {{QStringLiteral("City"), QStringLiteral("Oslo")}, {QStringLiteral("Credit"), "Ann"}};
    ExportJob job;
    for (const bool apply : {false, true}) {
        job.applyTemplate = apply;
        const IPTC::Values iptc =
            ExportCommand::planPhotos(job, controller.library()->photos(), contexts, std::nullopt, {}).items[0].iptc;
        // With the template on, Headline is filled in, the empty City takes the photo's "Oslo"
        // away, and Credit, which the template doesn't mention, stays. With it off, the photo's
        // values pass through unchanged.
        const IPTC::Values expected = apply ? IPTC::Values{{"Credit", "Ann"}, {"Headline", "Gala A"}}
                                            : IPTC::Values{{"City", "Oslo"}, {"Credit", "Ann"}};
        EXPECT_EQ(iptc, expected);
    }
}

TEST_F(ExportCommandTest, ListFilesAreOfferedWithTheirExtensionAndWrittenWhereTheUserSays)
{
    ExportJob job;
    struct Row
    {
        ExportJob::Kind kind;
        QString line;
        QString extension;
    };
    // A text list is .txt when its line holds a tab, whether typed or as {tab}, and .csv
    // otherwise. For the other kinds the line doesn't matter, as the XML row with a {tab} shows.
    for (const Row &row : {Row{ExportJob::Kind::Text, "{filename},{caption}", ".csv"},
                           Row{ExportJob::Kind::Text, "{filename}{tab}{caption}", ".txt"},
                           Row{ExportJob::Kind::Text, "{filename}\t{caption}", ".txt"},
                           Row{ExportJob::Kind::Xml, "{filename}{tab}", ".xml"},
                           Row{ExportJob::Kind::Kmz, "", ".kmz"}}) {
        job.kind = row.kind;
        job.csvLine = row.line;
        EXPECT_EQ(ExportCommand::listExtension(job), row.extension) << row.line.toStdString();
    }

    jpeg(QStringLiteral("Gala"), QStringLiteral("A.JPG"));
    jpeg(QStringLiteral("Gala"), QStringLiteral("B.JPG"));
    openSheet({QStringLiteral("Gala")});
    QDir().mkpath(path("lists"));
    job.kind = ExportJob::Kind::Text;
    job.csvHeader = QStringLiteral("File");
    job.csvLine = QStringLiteral("{filename}{tab}");
    ExportCommand(controller.commandNeighbours()).runExport(job, allPhotos(), controller.sheetTargets().contexts(allPhotos()), {});
    // Looked up without waiting: the save dialog must be up by the time `runExport` returns.
    QFileDialog *dialog = shownFileDialog(controller.window());
    ASSERT_NE(dialog, nullptr);
    // The name offered is the folder's, Gala, with the extension chosen from the line, here .txt
    // because of its {tab}.
    EXPECT_EQ(dialog->selectedFiles().value(0).section(u'/', -1), "Gala.txt");
    answerFileDialog(controller.window(), path("lists/Gala.txt"));
    // The header is a line of its own, then one line follows for each photo with {tab} filled as a
    // real tab. The file is read straight after the answer, so it must be written by the time the
    // dialog is accepted.
    EXPECT_EQ(TestFiles::contents(path("lists/Gala.txt")), "File\nA.JPG\t\nB.JPG\t\n");
    EXPECT_EQ(banner(), "Exported 2 photos to Gala.txt");
    EXPECT_EQ(standIn.shownPaths(), QStringList{path("lists/Gala.txt")});
}

// A map counts every photo it was given, placed or not; without any position it writes
// nothing.
TEST_F(ExportCommandTest, AMapWithoutGPSWritesNothingAndAFailedWriteSaysSo)
{
    for (const char *name : {"A.JPG", "B.JPG", "C.JPG"})
        jpeg(QStringLiteral("Gala"), QString::fromLatin1(name));
    openSheet({QStringLiteral("Gala")});
    QDir().mkpath(path("lists"));
    ExportJob job;
    job.kind = ExportJob::Kind::Kmz;
    QList<Variables::Context> contexts = controller.sheetTargets().contexts(allPhotos());
    ExportCommand(controller.commandNeighbours()).runExport(job, allPhotos(), contexts, {});
    answerFileDialog(controller.window(), path("lists/Gala.kmz"));
    EXPECT_EQ(banner(), "None of these photos has GPS, so there's nothing to map.");
    EXPECT_FALSE(QFileInfo::exists(path("lists/Gala.kmz")));

    // Just the second photo gets a position, so the banner's 3 shows that the count is of photos
    // given, not of photos on the map.
    contexts[1].info.extra = {{QStringLiteral("latitude"), "59.91"}, {QStringLiteral("longitude"), "10.75"}};
    ExportCommand(controller.commandNeighbours()).runExport(job, allPhotos(), contexts, {});
    answerFileDialog(controller.window(), path("lists/Gala.kmz"));
    EXPECT_EQ(banner(), "Exported 3 photos to Gala.kmz");
    EXPECT_GT(QFileInfo(path("lists/Gala.kmz")).size(), 0);

    TmpfsMount readOnly(1 << 20);
    // A read-only mount refuses writes even to root, which file permissions would not. Where the
    // system won't allow such a mount the rest is skipped; the checks above have already run.
    if (!readOnly.isMounted() || !readOnly.remountReadOnly())
        GTEST_SKIP() << readOnly.reason().toStdString();
    job.kind = ExportJob::Kind::Xml;
    ExportCommand(controller.commandNeighbours()).runExport(job, allPhotos(), controller.sheetTargets().contexts(allPhotos()), {});
    // Set up before the dialog is answered, because the error box can come up while that answer is
    // still being handled.
    const std::shared_ptr<ShownBox> error = dismissNextBox();
    answerFileDialog(controller.window(), readOnly.filePath("Gala.xml"));
    EXPECT_EQ(error->text, "Export failed");
    EXPECT_FALSE(error->informative.isEmpty());
    EXPECT_TRUE(files(readOnly.path()).isEmpty());
}

// The title names the gallery's folder as one name inside the chosen folder; its pictures
// are JPEGs whatever the job's own format.
TEST_F(ExportCommandTest, AGalleryWhoseTitleIsTakenGetsALetterAndOpensItsFirstPage)
{
    jpeg(QStringLiteral("Gala"), QStringLiteral("A.JPG"));
    openSheet({QStringLiteral("Gala")});
    // This is the name the title "{folder}/../Day" turns into: Gala for the folder and a dash for
    // each slash. With it taken, the gallery has to go into "Gala-..-Day-A".
    QDir().mkpath(path("site/Gala-..-Day"));
    PageOpener opener;
    ExportJob job;
    job.kind = ExportJob::Kind::Gallery;
    job.galleryTitle = QStringLiteral("{folder}/../Day");
    job.settings.format = ExportSettings::Format::Tiff;
    // Queued ahead of the call, so that the folder question can be answered even while `runExport`
    // hasn't returned.
    QTimer::singleShot(0, [&] { answerFileDialog(controller.window(), path("site")); });
    ExportCommand(controller.commandNeighbours()).runExport(job, allPhotos(), controller.sheetTargets().contexts(allPhotos()), {});
    ASSERT_TRUE(Wait::until([&] { return !opener.opened.isEmpty(); }));
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl::fromLocalFile(path("site/Gala-..-Day-A/index.html"))});
    EXPECT_TRUE(files(path("site/Gala-..-Day")).isEmpty()) << "the folder already there is left alone";
    EXPECT_EQ(QDir(path("site")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"Gala-..-Day", "Gala-..-Day-A"}));
    // Gallery pictures are named by their place, so A.JPG becomes 0001.jpg, and the TIFF set in
    // the job doesn't apply.
    EXPECT_EQ(files(path("site/Gala-..-Day-A/images")), QStringList{"0001.jpg"});
    EXPECT_TRUE(controller.views().navigator->tasks().isEmpty());
}

TEST_F(ExportCommandTest, AGalleryThatCantBeWrittenSaysSo)
{
    jpeg(QStringLiteral("Gala"), QStringLiteral("A.JPG"));
    openSheet({QStringLiteral("Gala")});
    TmpfsMount readOnly(1 << 20);
    if (!readOnly.isMounted() || !readOnly.remountReadOnly())
        GTEST_SKIP() << readOnly.reason().toStdString();
    PageOpener opener;
    ExportJob job;
    job.kind = ExportJob::Kind::Gallery;
    QTimer::singleShot(0, [&] { answerFileDialog(controller.window(), readOnly.path()); });
    // The answer to the box has to be in place before the run starts; its text then serves as the
    // sign that the failure was reported.
    const std::shared_ptr<ShownBox> error = dismissBoxWhenShown();
    ExportCommand(controller.commandNeighbours()).runExport(job, allPhotos(), controller.sheetTargets().contexts(allPhotos()), {});
    ASSERT_TRUE(Wait::until([&] { return !error->text.isEmpty(); }));
    EXPECT_EQ(error->text, "The web gallery couldn't be made");
    EXPECT_FALSE(error->informative.isEmpty());
    EXPECT_TRUE(opener.opened.isEmpty());
    // A failed gallery must also take its entry out of the navigator's tasks.
    EXPECT_TRUE(controller.views().navigator->tasks().isEmpty());
}

} // namespace

#include "ExportCommandTests.moc"

TEST_F(ExportCommandTest, TheWindowOpensForTheSheetOrAsksForASelectionAndItsExportRuns)
{
    for (int i = 1; i <= 12; ++i)
        jpeg(QStringLiteral("Shoot"), QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
    openSheet({QStringLiteral("Shoot")});
    controller.window()->show();

    // With nothing selected and false passed, no window opens: the result is null and the banner
    // asks for a selection.
    EXPECT_EQ(ExportCommand(controller.commandNeighbours()).showExport(false), nullptr);
    EXPECT_EQ(banner(), QStringLiteral("Select the photos to export first."));

    // True makes the window take the whole sheet, so the 12 photos are offered although none is
    // selected.
    const std::shared_ptr<ExportDialogModel> model = ExportCommand(controller.commandNeighbours()).showExport(true);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->photos().size(), 12);
    auto *view = controller.window()->findChild<ExportDialogView *>();
    ASSERT_NE(view, nullptr);
    ExportJob job = intoFolder(QStringLiteral("Out"));
    model->setJob(job);
    // The button is found by its label, which carries the count, so this checks the wording as
    // well.
    QPushButton *exportButton = named<QPushButton>(view, QStringLiteral("Export 12 Photos"));
    ASSERT_NE(exportButton, nullptr);
    // The request for a selection is still showing and would end the wait below before the export
    // had run.
    controller.windowMessages().hideBanner();
    exportButton->click();
    ASSERT_TRUE(Wait::until([&] { return controller.windowMessages().banner().shown || !alerts.isEmpty(); }));
    EXPECT_EQ(banner(), QStringLiteral("Exported 12 photos as JPEG"));
    EXPECT_EQ(files(path(QStringLiteral("Out"))).size(), 12);
    // Compared with the model's job rather than the local one, as the window's model is what the
    // export was started from.
    EXPECT_EQ(ExportJob::saved(), model->job()) << "the job started is the one remembered";
}
