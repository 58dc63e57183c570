#include "tests/Korvelo/ProjectSheet/NewProjectSheetFixture.h"

#include "KorveloCore/Selects/LightroomCatalog.h"
#include "Platform/Desktop/Notifications.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QUrl>

namespace {

const QString galaFolder = QStringLiteral("Gala_11-Jun-2025");

class OpenedFiles : public QObject
{
    Q_OBJECT
public:
    QStringList files;
public slots:
    void open(const QUrl &url) { files.append(url.toLocalFile()); }
};

} // namespace

TEST_F(NewProjectSheet, CreatesTheDatedEventFromTheCardsWithItsBackupFoldersAndRegister)
{
    const QString card = path("EOS_DIGITAL");
    TestFiles::put(card + "/DCIM/100CANON/IMG_0001.CR3", "raw");
    QFile newest(card + "/DCIM/100CANON/IMG_0001.CR3");
    ASSERT_TRUE(newest.open(QIODevice::ReadWrite));
    ASSERT_TRUE(newest.setFileTime(QDateTime(QDate(2025, 6, 12), QTime(5, 30)), QFileDevice::FileModificationTime));
    Volumes::shared().setFakeMounts({fakeMount("/", "ext4"), fakeMount(card, "tmpfs")});

    auto view = sheet(newForm("", QDate(2025, 1, 1).startOfDay()));
    QSignalSpy looked(view.get(), &NewProjectView::cardsLooked);
    view->show();
    ASSERT_TRUE(looked.wait());
    EXPECT_EQ(view->form().firstDay, june11) << "the card's 05:30 pictures belong to the day before";

    QTest::keyClicks(control<QLineEdit>(*view, "Project name"), "Spring Gala");
    control<QSpinBox>(*view, "How many days")->setValue(2);
    QTest::mouseClick(control<QToolButton>(*view, "Lightroom Collections"), Qt::LeftButton);
    for (const char *collection : {"Keynote", "Awards"}) {
        QTest::mouseClick(control<QToolButton>(*view, "Add a Day Set"), Qt::LeftButton);
        nameNewCollection(*view, collection);
    }
    folderAnswers = {projects};
    QTest::mouseClick(control<QPushButton>(*view, "Choose Folder"), Qt::LeftButton);
    folderAnswers = {backups};
    QTest::mouseClick(control<QPushButton>(*view, "Choose Backup folder"), Qt::LeftButton);
    EXPECT_EQ(asked, QStringList({"Where do your projects live?", "Where do backups go?"}));
    EXPECT_EQ(shown<QLabel>(*view, "Folder"), "Folder: SpringGala_11-Jun-2025");
    EXPECT_EQ(shown<QLabel>(*view, "Project"), "Project: Spring Gala  \u00B7  11-Jun-2025 (2 days)");
    EXPECT_FALSE(shown<QLabel>(*view, "Same drive").isEmpty()) << "both folders are on the system disk";

    QObject observer;
    int changes = 0;
    Notifications::center().observe(ProjectStore::changed, &observer, [&](const Notification &) { ++changes; });
    QSignalSpy created(view.get(), &NewProjectView::created);
    QTest::mouseClick(control<QPushButton>(*view, "Create Project"), Qt::LeftButton);

    ASSERT_EQ(created.count(), 1) << view->form().error.value_or("").toStdString();
    EXPECT_EQ(closes, 1) << "creating ends the sheet";
    EXPECT_TRUE(alerts.isEmpty());
    const QString folder = projects + "/SpringGala_11-Jun-2025";
    const QString backup = backups + "/SpringGala_11-Jun-2025";
    EXPECT_TRUE(QFileInfo(backup).isDir());
    const std::optional<Project> stored = Project::load(folder);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, "Spring Gala");
    EXPECT_EQ(stored->firstDay, june11);
    EXPECT_EQ(stored->days, 2);
    EXPECT_EQ(stored->backupPath, backup);
    EXPECT_EQ(stored->deliveryCollections, QStringList({"Day 1", "Keynote", "Day 2", "Awards"}));
    EXPECT_TRUE(stored->rawsAndFinals.value_or(false) && stored->photographerFirst.value_or(false) && stored->dayFolders);
    for (const QString &made : QStringList{"RAWS", "FINALS/Live Requests", "FINALS/Event Finals/Day 1 - 11th/01_SpringGala_Keynote",
                                "FINALS/Event Finals/Day 2 - 12th/01_SpringGala_Awards"})
        EXPECT_TRUE(QFileInfo(folder + '/' + made).isDir()) << made.toStdString();
    ASSERT_TRUE(ProjectStore::current());
    EXPECT_EQ(ProjectStore::current()->folder, folder);
    EXPECT_GE(changes, 1);
    ASSERT_EQ(collectionsSent.size(), 1);
    EXPECT_EQ(collectionsSent.first().folder, folder);
    const Defaults &settings = Defaults::standard();
    EXPECT_EQ(settings.stringValue(NewProjectForm::rootKey), projects);
    EXPECT_EQ(settings.stringValue(NewProjectForm::backupRootKey), backups);
    EXPECT_EQ(settings.boolValue(NewProjectForm::backupOnKey), true);
    EXPECT_EQ(settings.boolValue(NewProjectForm::addDateKey), true);
}

TEST_F(NewProjectSheet, RefusesWhatWouldHarmAProjectAndMakesNothing)
{
    ASSERT_TRUE(QFile::link(projects, path("Projects link")));
    struct Case
    {
        const char *label;
        QString name;
        QString backupRoot;
        QString error;
    };
    const Case cases[] = {
        {"the same folder", "Gala", projects, "The backup can't be the same folder."},
        {"the same folder through a link", "Gala", path("Projects link"), "The backup can't be the same folder."},
        {"inside the project", "Gala", projects + '/' + galaFolder + "/Backups",
         "The backup can't be inside the project folder."},
        {"a name of dots", "...", backups, "The name needs at least one letter or number."},
        {"a control character", "Gala\x01", backups,
         "The name holds a tab, a line break or another control character: type it again."},
        {"too long for a folder", QString(300, u'G'), backups, "The name is too long for a folder: shorten it."},
    };
    for (const Case &c : cases) {
        NewProjectForm form = newForm(c.name, june11);
        form.root = projects;
        form.backupRoot = c.backupRoot;
        auto view = sheet(form);
        view->show();
        QTest::mouseClick(control<QPushButton>(*view, "Create Project"), Qt::LeftButton);
        EXPECT_EQ(shown<QLabel>(*view, "Error"), c.error) << c.label;
        EXPECT_EQ(closes, 0) << c.label;
        EXPECT_TRUE(entries(projects).isEmpty()) << c.label;
        EXPECT_TRUE(entries(backups).isEmpty()) << c.label;
        EXPECT_FALSE(Defaults::standard().contains(NewProjectForm::rootKey)) << c.label;
    }
}

TEST_F(NewProjectSheet, NeverCreatesOverAnotherProject)
{
    Project old;
    old.name = "Old Gala";
    old.firstDay = june11;
    old.folder = projects + '/' + galaFolder;
    old.backupPath = backups + "/Old";
    old.deliveryCollections = QStringList{"Keynote"};
    ASSERT_TRUE(QDir().mkpath(old.folder));
    old.save();
    const QByteArray before = TestFiles::contents(old.folder + '/' + Project::fileName);

    Project linked = old;
    linked.name = "Linked Gala";
    linked.folder = path("Elsewhere/") + galaFolder;
    ASSERT_TRUE(QDir().mkpath(linked.folder));
    linked.save();
    const QString otherProjects = path("Other Projects");
    ASSERT_EQ(linked.makeLocation(otherProjects), otherProjects + '/' + galaFolder);

    for (const auto &[root, name] : {std::pair{projects, QStringLiteral("Old Gala")},
                                     std::pair{otherProjects, QStringLiteral("Linked Gala")}}) {
        NewProjectForm form = newForm("Gala", june11);
        form.root = root;
        form.backupOn = false;
        auto view = sheet(form);
        view->show();
        QTest::mouseClick(control<QPushButton>(*view, "Create Project"), Qt::LeftButton);
        EXPECT_EQ(shown<QLabel>(*view, "Error"),
                  QStringLiteral("\"%1\" already holds a project (%2): change the name or the first day.").arg(galaFolder, name));
        EXPECT_EQ(closes, 0);
    }
    EXPECT_EQ(TestFiles::contents(old.folder + '/' + Project::fileName), before) << "its file unchanged byte for byte";
    EXPECT_FALSE(ProjectStore::current());
}

TEST_F(NewProjectSheet, AReadOnlyProjectsFolderShowsTheSystemsReason)
{
    TmpfsMount drive(1024 * 1024);
    if (!drive.isMounted() || !drive.remountReadOnly())
        GTEST_SKIP() << drive.reason().toStdString();
    NewProjectForm form = newForm("Gala", june11);
    form.root = drive.path();
    form.backupRoot = backups;
    auto view = sheet(form);
    view->show();
    QTest::mouseClick(control<QPushButton>(*view, "Create Project"), Qt::LeftButton);
    EXPECT_EQ(shown<QLabel>(*view, "Error"), "Couldn't create the folder: Read-only file system");
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(entries(backups).isEmpty()) << "the backup folder comes after the project folder";
}

TEST_F(NewProjectSheet, AsksForWhatIsMissingAndStopsWhereTheUserStops)
{
    NewProjectForm form = newForm("", june11);
    auto view = sheet(form);
    view->show();
    auto *create = control<QPushButton>(*view, "Create Project");
    QTest::mouseClick(create, Qt::LeftButton);
    EXPECT_EQ(shown<QLabel>(*view, "Nudge"), "Type the project's name first");
    QTest::keyClicks(control<QLineEdit>(*view, "Project name"), "Gala");
    EXPECT_EQ(shown<QLabel>(*view, "Nudge"), "") << "typing the name answers the nudge";

    QTest::mouseClick(create, Qt::LeftButton);
    EXPECT_EQ(asked, QStringList({"Where should projects live? Korvelo makes each project's folder in here."}));
    EXPECT_EQ(shown<QLabel>(*view, "Nudge"), "Choose where projects live to create it");

    folderAnswers = {projects};
    alertAnswer = 2;
    QTest::mouseClick(create, Qt::LeftButton);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].message, "Back up every photo to another drive?");
    EXPECT_EQ(alerts[0].buttons, QStringList({"Choose Backup Folder\u2026", "Create Without Backup", "Cancel"}));
    EXPECT_EQ(closes, 0) << "Cancel in the backup question";
    EXPECT_TRUE(entries(projects).isEmpty());
    EXPECT_FALSE(Defaults::standard().contains(NewProjectForm::rootKey));
    EXPECT_FALSE(Defaults::standard().contains(NewProjectForm::backupOnKey));

    alertAnswer = 1;
    QSignalSpy created(view.get(), &NewProjectView::created);
    QTest::mouseClick(create, Qt::LeftButton);
    ASSERT_EQ(created.count(), 1);
    const std::optional<Project> stored = Project::load(projects + '/' + galaFolder);
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->backupPath);
    EXPECT_EQ(Defaults::standard().boolValue(NewProjectForm::backupOnKey), false)
        << "the next project starts without a backup too";
    EXPECT_TRUE(collectionsSent.isEmpty()) << "no collections to make";
}

TEST_F(NewProjectSheet, CreatesAVideoJobWithItsSortingFoldersInAProjectsFolderReachedThroughALink)
{
    ASSERT_TRUE(QFile::link(projects, path("Projects link")));
    NewProjectForm form = newForm("Keynote Film", june11);
    form.video = true;
    form.root = path("Projects link");
    form.backupOn = false;
    form.delivery = "General Textures\nInterviews";
    auto view = sheet(form);
    view->show();
    QSignalSpy created(view.get(), &NewProjectView::created);
    QTest::mouseClick(control<QPushButton>(*view, "Create Project"), Qt::LeftButton);
    ASSERT_EQ(created.count(), 1);
    const QString folder = path("Projects link/KeynoteFilm_11-Jun-2025");
    const std::optional<Project> stored = Project::load(folder);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->video, true);
    EXPECT_EQ(stored->sortingFolders, QStringList({"General Textures", "Interviews"}));
    EXPECT_FALSE(stored->deliveryCollections);
    EXPECT_TRUE(QFileInfo(folder + "/Video/Sorting/02 Interviews").isDir());
    EXPECT_TRUE(collectionsSent.isEmpty()) << "a video job has no Lightroom collections";
}

TEST_F(NewProjectSheet, TheCollectionsJobReachesLightroomsFolderOrTheUserHearsWhy)
{
    QDir(LightroomLink::folder()).removeRecursively();
    const auto create = [this](const QString &name) {
        NewProjectForm form = newForm(name, june11);
        form.root = projects;
        form.backupOn = false;
        form.delivery = "Day 1\nKeynote";
        auto view = sheet(form);
        view->sendCollections = LightroomLink::sendCollections;
        view->show();
        QTest::mouseClick(control<QPushButton>(*view, "Create Project"), Qt::LeftButton);
    };
    create("Gala");
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(LightroomLink::waiting(), 1);

    const ImmutableFile locked(LightroomLink::jobsFolder());
    if (!locked.isSet())
        GTEST_SKIP() << "this file system can't make a folder immutable";
    create("Ball");
    EXPECT_TRUE(QFileInfo(projects + "/Ball_11-Jun-2025").isDir()) << "the project is made all the same";
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, "Lightroom won't get the project's collections");
    EXPECT_EQ(LightroomLink::waiting(), 1);
}

// Where a catalogue can be made, the project gets its own beside the others, linked to
// it, and Lightroom (here the desktop's handler for the file) opens it.
TEST_F(NewProjectSheet, MakesTheProjectsCatalogueAndOpensIt)
{
    const QString blank = path("Blank.lrcat");
    ASSERT_EQ(QProcess::execute("sqlite3", {blank, "CREATE TABLE Adobe_images (id_local INTEGER PRIMARY KEY);"
                                                   "CREATE TABLE Adobe_variablesTable (name, value);"
                                                   "INSERT INTO Adobe_variablesTable VALUES ('Adobe_storeProviderID', 'x');"}),
              0);
    qputenv("KV_BLANK_CATALOG", QFile::encodeName(blank));
    OpenedFiles desktop;
    QDesktopServices::setUrlHandler("file", &desktop, "open");
    NewProjectForm form = newForm("Gala", june11);
    form.root = projects;
    form.backupOn = false;
    form.catalogUnavailable.reset();
    form.catalogRoot = path("Catalogs");
    auto view = sheet(form);
    view->show();
    QTest::mouseClick(control<QPushButton>(*view, "Create Project"), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("file");
    qunsetenv("KV_BLANK_CATALOG");

    const QString catalogue = path("Catalogs") + "/" + galaFolder + "/" + galaFolder + ".lrcat";
    const std::optional<Project> stored = Project::load(projects + '/' + galaFolder);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->lightroomCatalog, catalogue);
    EXPECT_EQ(LightroomCatalog::linkedProject(catalogue), projects + '/' + galaFolder);
    EXPECT_EQ(desktop.files, QStringList{catalogue});
    EXPECT_EQ(Defaults::standard().stringValue(NewProjectForm::catalogRootKey), path("Catalogs"));
}

#include "NewProjectCreateTests.moc"
