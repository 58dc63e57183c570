/*
 * Takes an existing project through the New Project sheet in editing mode and checks what Save
 * does to the screen, the disk and the collections sent on. Each test writes a Gala project with
 * galaIn, hands it to the form as `editing`, builds the view with the fixture's sheet() and clicks
 * Save. The results are read from the `created` signal, from the project loaded back from its
 * folder, and from the alerts and sent collections the fixture records. The project must be on
 * disk before the sheet opens, because the folder and its contents are what an edit has to
 * respect.
 */
#include "tests/Korvelo/ProjectSheet/NewProjectSheetFixture.h"

#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace {

// The folder is made first so that save() and makeFolders() have somewhere to write. The three
// collections become numbered folders in list order, so Speeches, the second, is 02_Gala_Speeches.
Project galaIn(const QString &root)
{
    Project project;
    project.name = "Gala";
    project.firstDay = QDate(2025, 5, 1).startOfDay();
    project.folder = root + "/Gala_01-May-2025";
    project.rawsAndFinals = true;
    project.photographerFirst = true;
    project.dayFolders = true;
    project.deliveryCollections = QStringList{"Ceremony", "Speeches", "Dinner"};
    EXPECT_TRUE(QDir().mkpath(project.folder));
    project.save();
    project.makeFolders();
    ProjectStore::add(project);
    return project;
}

} // namespace

TEST_F(NewProjectSheet, EditingKeepsTheFolderAndTidiesTheCollectionsFolders)
{
    const Project gala = galaIn(projects);
    const QString finals = gala.folder + "/FINALS/Event Finals/";
    // One file in Speeches is what sets it apart from Dinner, which stays empty: both leave the
    // list below, but just the empty folder may be deleted.
    TestFiles::put(finals + "02_Gala_Speeches/best.jpg", "jpeg");

    NewProjectForm form = NewProjectForm::fromSettings();
    form.editing = gala;
    auto view = sheet(form);
    view->show();
    EXPECT_EQ(shown<QLabel>(*view, "Folder"), "Folder: Gala_01-May-2025 (stays as it is)");
    EXPECT_EQ(shown<QLabel>(*view, "Project folder"), gala.folder);
    EXPECT_EQ(shown<QLabel>(*view, "Backup"), "No backup");
    // "Backup" is also the label read above. control() searches by widget type as well as name, so
    // the label doesn't count as the group box.
    for (const QString &absent : QStringList{"Where projects live", "Backup", "Lightroom catalogue", "Folders"})
        EXPECT_EQ(control<QGroupBox>(*view, absent), nullptr) << absent.toStdString();
    EXPECT_EQ(control<QPushButton>(*view, "Create Project"), nullptr);

    auto *name = control<QLineEdit>(*view, "Project name");
    auto *save = control<QPushButton>(*view, "Save");
    name->setText("  ");
    EXPECT_FALSE(save->isEnabled()) << "a blank name can't be saved";
    name->setText("Gala Night");
    EXPECT_EQ(shown<QLabel>(*view, "Folder"), "Folder: Gala_01-May-2025 (stays as it is)");
    // The search below accepts visible buttons only, so the collections section has to be unfolded
    // first.
    QTest::mouseClick(control<QToolButton>(*view, "Lightroom Collections"), Qt::LeftButton);
    // The buttons are looked up again on each pass because a removal changes the rows. Taking the
    // last one removes Dinner, then Speeches, and leaves Ceremony.
    for (int taken = 0; taken < 2; ++taken) {
        const QList<QToolButton *> removes = view->findChildren<QToolButton *>();
        const auto last = std::find_if(removes.crbegin(), removes.crend(), [&](QToolButton *button) {
            return button->accessibleName() == "Remove this collection" && button->isVisibleTo(view.get());
        });
        ASSERT_NE(last, removes.crend());
        QTest::mouseClick(*last, Qt::LeftButton);
    }

    QSignalSpy created(view.get(), &NewProjectView::created);
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_EQ(created.count(), 1);
    EXPECT_EQ(entries(projects), QStringList({"Gala_01-May-2025"})) << "the folder keeps its name";
    // Loading from the old folder path proves both that the new name was written and that the
    // folder didn't move.
    const std::optional<Project> stored = Project::load(gala.folder);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, "Gala Night");
    EXPECT_EQ(stored->deliveryCollections, QStringList({"Ceremony"}));
    // The project is now "Gala Night", yet the collection folder keeps the "Gala" it was made
    // with.
    EXPECT_TRUE(QFileInfo(finals + "01_Gala_Ceremony").isDir());
    EXPECT_FALSE(QFileInfo::exists(finals + "03_Gala_Dinner")) << "an emptied collection's folder goes";
    EXPECT_TRUE(QFileInfo::exists(finals + "02_Gala_Speeches/best.jpg"));
    ASSERT_EQ(alerts.size(), 1);
    // Dinner's folder went without a word; the count of 1 is Speeches alone.
    EXPECT_EQ(alerts[0].message, "Kept in Event Finals: 1 folder with files in");
    EXPECT_EQ(alerts[0].informative, "02_Gala_Speeches\n\nThey're no longer on the list, but have files in, so they "
                                     "stay. Move the files out to remove them.");
    EXPECT_EQ(collectionsSent.size(), 1) << "the list changed";
}

TEST_F(NewProjectSheet, SavingWithoutChangingTheListSendsNoCollections)
{
    NewProjectForm form = NewProjectForm::fromSettings();
    form.editing = galaIn(projects);
    auto view = sheet(form);
    view->show();
    QSignalSpy created(view.get(), &NewProjectView::created);
    QTest::mouseClick(control<QPushButton>(*view, "Save"), Qt::LeftButton);
    EXPECT_EQ(created.count(), 1);
    // Sending depends on a changed list, not on the save itself, which did go through.
    EXPECT_TRUE(collectionsSent.isEmpty());
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(NewProjectSheet, ASaveThatCantBeWrittenKeepsTheSheetOpenWithTheReason)
{
    // A small file system of its own can be made read-only without touching the test's other
    // folders. Where mounting isn't possible the test is skipped, not failed.
    TmpfsMount drive(1024 * 1024);
    if (!drive.isMounted())
        GTEST_SKIP() << drive.reason().toStdString();
    NewProjectForm form = NewProjectForm::fromSettings();
    // The project has to be written while the drive still takes writes; the remount comes after.
    form.editing = galaIn(drive.path());
    if (!drive.remountReadOnly())
        GTEST_SKIP() << drive.reason().toStdString();
    auto view = sheet(form);
    view->show();
    control<QLineEdit>(*view, "Project name")->setText("Gala Night");
    QSignalSpy created(view.get(), &NewProjectView::created);
    QTest::mouseClick(control<QPushButton>(*view, "Save"), Qt::LeftButton);
    EXPECT_EQ(created.count(), 0);
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(shown<QLabel>(*view, "Error").startsWith("Couldn't save the project: Couldn't write"))
        << shown<QLabel>(*view, "Error").toStdString();
    // This ending is the system's own error text, so the reason has to reach the label
    // unshortened.
    EXPECT_TRUE(shown<QLabel>(*view, "Error").endsWith("Read-only file system"));
    // `form` is still usable here because sheet() got a copy of it. The name on disk is the old
    // one, so the failed save left the stored project readable and unchanged.
    EXPECT_EQ(Project::load(form.editing->folder)->name, "Gala");
}
