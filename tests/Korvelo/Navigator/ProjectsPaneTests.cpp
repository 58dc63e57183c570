/*
 * Tests the projects list of the Sidebar, with its menu, its callbacks and the navigator tree
 * beside it, over real project files and the real store. A change goes from a click to the project
 * file and the store, whose notification makes the sidebar read its list again on a pool thread;
 * settle() waits for that round to end. Finish switches between plain rows, ProjectRow, and cards,
 * ProjectCard, so tests set it before they fetch a row. Beeps and alerts are caught by the
 * fixture, which also decides the answer to an alert.
 */
#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/Navigator/FolderRoots.h"
#include "Korvelo/Navigator/NavigatorModel.h"
#include "Korvelo/Navigator/NavigatorTree.h"
#include "Korvelo/Navigator/ProjectCard.h"
#include "Korvelo/Navigator/ProjectRow.h"
#include "Korvelo/Navigator/RowList.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "Korvelo/Navigator/SidebarPane.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "KorveloCore/Projects/ProjectWatch.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/ScreenReaderToggle.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTimeZone>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

// Writes a separator as "---", so that its place in the menu is compared too.
QStringList itemTitles(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *item : menu->actions())
        texts.append(item->isSeparator() ? QStringLiteral("---") : item->text());
    return texts;
}

// Asks the accessible interface, so it returns what a screen reader is told, which may differ from
// the text drawn. The object must have such an interface.
QString accessibleName(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
}

// A navigator in a window, its tree showing the test home's Projects folder, over the real
// project store with three projects saved in folders there.
struct ProjectsPane : testing::Test {
    QString projects = QDir::homePath() + "/Projects";
    std::unique_ptr<QWidget> window;
    Sidebar *sidebar = nullptr;
    int beeps = 0;
    QList<Alert> alerts;
    // The index of the alert button to press; 3 is Cancel in the project folder question.
    int answer = 3;
    Project event, reel, season;

    // Settings and folders left by an earlier test go first, then the projects are saved, and the
    // sidebar is built last so that its first read finds them. The folder is deleted with all its
    // contents, so the home path must be the test's own.
    void SetUp() override
    {
        Finish::set(false);
        QDir(projects).removeRecursively();
        Defaults::standard().remove(ProjectStore::projectsKey);
        Defaults::standard().remove("sidebarDividers");
        Defaults::standard().remove(ProjectWatch::leftOutKey);
        event = saved("Gala", 1, [](Project &) {});
        reel = saved("Reel", 2, [](Project &project) { project.video = true; });
        season = saved("Season", 30, [](Project &project) { project.wedding = true; });
        window = std::make_unique<QWidget>();
        window->resize(280, 736);
        // The window owns the sidebar, so resetting the window in TearDown deletes it.
        sidebar = new Sidebar(FolderRoots::findRoots({}, {"Disk", {}, {projects}}).mid(1), nullptr, window.get());
        sidebar->resize(280, 736);
        Beep::setListener([this] { ++beeps; });
        // Takes the place of the dialog: records the alert and returns the chosen button at once,
        // so no test blocks on it.
        sidebar->alertRunner = [this](const Alert &alert) {
            alerts.append(alert);
            return answer;
        };
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        reload();
    }

    // The beep listener captures this fixture and would outlast it, so it is cleared first. The
    // window goes before Finish is set back, so no sidebar is left to be redrawn in the other
    // look.
    void TearDown() override
    {
        Beep::setListener({});
        window.reset();
        Finish::set(true);
    }

    // Saves a project both in its folder's file and in the store's list. The adjust step runs
    // after the usual fields are set and before anything is written, so it can override them.
    Project saved(const QString &name, qint64 days, const std::function<void(Project &)> &adjust)
    {
        Project project;
        project.name = name;
        // Whole tens of days move the date back: 1 and 2 give 13 June, 30 gives 10 June. The list
        // has the latest first, so Season comes after Gala and Reel, which share a day.
        project.firstDay = QDateTime(QDate(2026, 6, 13 - int(days) / 10), QTime(12, 0), QTimeZone::utc());
        project.days = days;
        project.folder = projects + "/" + name;
        adjust(project);
        EXPECT_TRUE(QDir().mkpath(project.folder));
        project.save();
        ProjectStore::add(project);
        return project;
    }

    // Reads the list again and waits until every read in flight (this one, the first after
    // construction, those of the store's notifications) is shown, in the order they came.
    void reload()
    {
        sidebar->reloadProjects();
        settle();
    }
    // The order matters: the pool's work must end before the results it posted can be delivered.
    // Timers do not run here, so tests that need a full turn of the event loop use qWait(0).
    static void settle()
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
    }

    RowList &list() { return *sidebar->projectsList(); }
    QStringList shownNames()
    {
        QStringList names;
        for (int row = 0; row < list().count(); ++row)
            names.append(accessibleName(list().rowView(row)));
        return names;
    }
    // Gives a card only while Finish is on; with plain rows the cast yields null.
    ProjectCard *card(int row)
    {
        auto *made = qobject_cast<ProjectCard *>(list().rowView(row));
        made->repaint(); // the pills are where the last paint put them
        return made;
    }
    // Gives -1 for a name that is not shown. The same row also indexes allProjects(), which is in
    // the list's order.
    int rowOf(const QString &name) { return int(shownNames().indexOf(name)); }
};

TEST_F(ProjectsPane, PlainRowsAreFortyPointsWithNameDatesAndTickBoxes)
{
    EXPECT_EQ(shownNames(), QStringList({"Gala", "Reel", "Season"}));
    auto *access = QAccessible::queryAccessibleInterface(list().widget());
    EXPECT_EQ(access->role(), QAccessible::List);
    EXPECT_EQ(access->text(QAccessible::Name), "Projects");
    for (int row = 0; row < 3; ++row) {
        auto *plain = qobject_cast<ProjectRow *>(list().rowView(row));
        ASSERT_TRUE(plain);
        EXPECT_EQ(list().rowRect(row).height(), 40);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(plain)->role(), QAccessible::ListItem);
        QStringList boxes;
        for (QCheckBox *box : plain->boxes()) {
            boxes.append(accessibleName(box));
            EXPECT_EQ(QAccessible::queryAccessibleInterface(box)->role(), QAccessible::CheckBox);
        }
        EXPECT_EQ(boxes, QStringList({"Ingested", "Culled", "Delivered"}));
    }
    // The name comes first and the dates second, and the tests rely on that order to find the name
    // label.
    const auto labels = list().rowView(rowOf("Reel"))->findChildren<QLabel *>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), "Reel");
    EXPECT_EQ(labels[1]->text(), reel.datesText());
}

TEST_F(ProjectsPane, CardsAreSixtySixPointsAndNameTheKind)
{
    // Switching the look turns the rows into cards without a reload of the projects.
    Finish::set(true);
    ASSERT_EQ(list().count(), 3);
    QStringList kinds;
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(list().rowRect(row).height(), 66);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(card(row))->role(), QAccessible::ListItem);
        kinds.append(ProjectCard::kind(card(row)->project()));
        EXPECT_FALSE(card(row)->isOpen());
        EXPECT_TRUE(card(row)->findChildren<QPushButton *>().isEmpty());
    }
    // The flags win over the length: Season has 30 days but, as a wedding project, counts shoots,
    // and there are none.
    EXPECT_EQ(kinds, QStringList({"Event · 1 day", "Video · 2 days", "Wedding season · 0 shoots"}));
}

// A pill or a tick box reloads the file, flips the flag and saves it; the list redraws
// from the store's notification.
TEST_F(ProjectsPane, AStageClickWritesTheProjectFileAndTheListRedraws)
{
    for (const bool cards : {true, false}) {
        SCOPED_TRACE(cards ? "card pill" : "tick box");
        Finish::set(cards);
        // Read from the file on each pass because the first pass leaves the flag flipped: false
        // becomes true with the card, then false again with the tick box.
        const bool before = Project::load(event.folder)->culled;
        int shown = 0;
        QMetaObject::Connection watch = QObject::connect(sidebar, &Sidebar::projectsReloaded, [&] { ++shown; });
        const int row = rowOf("Gala");
        if (cards) {
            ProjectCard *gala = card(row);
            // Pill 1 is Culled, matching box 1 of a plain row.
            QTest::mouseClick(gala, Qt::LeftButton, {}, gala->pillRects()[1].center().toPoint());
        } else {
            QCheckBox *culled = qobject_cast<ProjectRow *>(list().rowView(row))->boxes()[1];
            // Near the left edge, where the box itself is drawn, at half its height.
            QTest::mouseClick(culled, Qt::LeftButton, {}, QPoint(6, culled->height() / 2));
        }
        settle();
        // The lambda refers to a local of this pass, so the connection must not outlive it.
        QObject::disconnect(watch);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(Project::load(event.folder)->culled, !before);
        EXPECT_EQ(ProjectCard::flag(sidebar->allProjects()[rowOf("Gala")], "Culled"), !before);
        EXPECT_EQ(list().selectedRow(), -1) << "a pill click does not select the row";
    }
    EXPECT_EQ(beeps, 0);
}

// A screen reader ticks a stage's box, or toggles a card's pill, without a click: the
// project file takes the stage all the same.
TEST_F(ProjectsPane, AStageTickedByAScreenReaderWritesTheProjectFile)
{
    for (const bool cards : {true, false}) {
        SCOPED_TRACE(cards ? "card pill" : "tick box");
        Finish::set(cards);
        const bool before = Project::load(event.folder)->culled;
        QWidget *shown = list().rowView(rowOf("Gala"));
        // A card's pill and a row's tick box are both abstract buttons, but the stage may be in
        // the accessible name or in the text, so both are compared.
        QAbstractButton *culled = nullptr;
        for (QAbstractButton *each : shown->findChildren<QAbstractButton *>())
            if (each->accessibleName() == "Culled" || each->text() == "Culled")
                culled = each;
        ASSERT_TRUE(culled);
        screenReaderToggles(culled);
        settle();
        EXPECT_EQ(Project::load(event.folder)->culled, !before);
        EXPECT_EQ(ProjectCard::flag(sidebar->allProjects()[rowOf("Gala")], "Culled"), !before);
    }
    EXPECT_EQ(beeps, 0);
}

TEST_F(ProjectsPane, AStageClickOnAProjectWhoseFileWentBeepsAndChangesNothing)
{
    Finish::set(true);
    // The project stays in the list without its file, so the click meets a row whose project can
    // no longer be loaded.
    ASSERT_TRUE(QFile::remove(event.folder + "/" + Project::fileName));
    bool shown = false;
    QObject::connect(sidebar, &Sidebar::projectsReloaded, [&] { shown = true; });
    ProjectCard *gala = card(rowOf("Gala"));
    QTest::mouseClick(gala, Qt::LeftButton, {}, gala->pillRects()[0].center().toPoint());
    // The beep comes during the click itself, before any waiting.
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(QFile::exists(event.folder + "/" + Project::fileName));
    // Lets a stray notification arrive before its absence is checked.
    settle();
    EXPECT_FALSE(shown) << "the store was not told of a change";
}

TEST_F(ProjectsPane, ATickBoxOfAFolderWithABarFindsItsProject)
{
    // A box's object name is the folder, a bar and the stage. With a bar in the folder too,
    // "Left|Right|Delivered", the stage is what follows the last bar; cutting at the first would
    // lose half the folder.
    const Project barred = saved("Left|Right", 1, [](Project &) {});
    reload();
    auto *row = qobject_cast<ProjectRow *>(list().rowView(rowOf("Left|Right")));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->boxes()[2]->objectName(), barred.folder + "|Delivered");
    row->boxes()[2]->click();
    EXPECT_TRUE(Project::load(barred.folder)->delivered);
    EXPECT_EQ(beeps, 0);
}

TEST_F(ProjectsPane, EnteringShowsTheOpenCardAndOpensTheTreeAtTheRawFolder)
{
    Finish::set(true);
    // The dividers to come back to after leaving; while a project is entered the panes use other
    // places.
    Defaults::standard().setValue("sidebarDividers", QVariantList{100.0, 300.0, 200.0});
    Project raws = saved("Raws", 1, [](Project &project) { project.rawsAndFinals = true; });
    ASSERT_TRUE(QDir().mkpath(raws.raws() + "/Day 1"));
    reload();
    sidebar->enterProject(raws);
    // Gives the layout one turn of the event loop before the panes are measured.
    QTest::qWait(0);

    ASSERT_EQ(list().count(), 1);
    EXPECT_EQ(list().rowRect(0).height(), 112);
    ProjectCard *open = card(0);
    EXPECT_TRUE(open->isOpen());
    QStringList buttons;
    for (QPushButton *button : open->findChildren<QPushButton *>()) {
        buttons.append(accessibleName(button));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->role(), QAccessible::Button);
    }
    EXPECT_EQ(buttons, QStringList({"Ingest…", "People", "Show in File Manager"}));

    QStringList order;
    for (const SidebarPane *pane : sidebar->panesInOrder())
        order.append(pane->title());
    // Entering puts the Navigator ahead of Favorites, and leaving puts it back behind.
    EXPECT_EQ(order, QStringList({"Projects", "Navigator", "Favorites", "Tasks"}));
    const int h = sidebar->split()->height();
    const QList<SidebarPane *> panes = sidebar->panesInOrder();
    // QRect::bottom() is the last pixel row inside, hence the 1. The lower two dividers are
    // measured from the bottom: with an h of 736 they would be at 486 and 566.
    EXPECT_EQ(panes[0]->geometry().bottom() + 1, 144);
    EXPECT_EQ(panes[1]->geometry().bottom() + 1, h - 250);
    EXPECT_EQ(panes[2]->geometry().bottom() + 1, h - 170);
    SidebarPane *pane = sidebar->pane("Projects");
    EXPECT_EQ(pane->label()->text(), "Project");
    EXPECT_EQ(pane->button()->text(), "✕ Close Project");
    EXPECT_EQ(pane->button()->toolTip(), "Leave Raws and show all your projects");
    NavigatorTree *tree = sidebar->tree();
    // The current row is the project's own folder; the RAWS folder below it is opened but not
    // selected.
    EXPECT_EQ(tree->folderAt(tree->currentIndex()), raws.folder);
    EXPECT_EQ(tree->shownSubfolders(raws.raws()), QStringList({"Day 1"})) << "RAWS is expanded";

    int left = 0;
    sidebar->onLeaveProject = [&] { ++left; };
    // The button only calls onLeaveProject. The sidebar stays inside the project until
    // leaveProject is called, as the next step does.
    pane->button()->click();
    EXPECT_EQ(left, 1);
    sidebar->leaveProject();
    QTest::qWait(0);
    EXPECT_EQ(pane->label()->text(), "Projects");
    EXPECT_EQ(pane->button()->text(), "+ New");
    EXPECT_TRUE(pane->button()->toolTip().isEmpty());
    order.clear();
    for (const SidebarPane *each : sidebar->panesInOrder())
        order.append(each->title());
    EXPECT_EQ(order, QStringList({"Projects", "Favorites", "Navigator", "Tasks"}));
    EXPECT_EQ(sidebar->panesInOrder()[0]->geometry().bottom() + 1, 100) << "the remembered dividers";
    // The three projects of SetUp and Raws.
    EXPECT_EQ(list().count(), 4);
}

TEST_F(ProjectsPane, AStoreChangeWhileInsideRefreshesTheEnteredProject)
{
    Finish::set(true);
    sidebar->enterProject(event);
    // A copy, so that event keeps its old flag and the new value can reach the sidebar only
    // through the store.
    Project changed = event;
    changed.culled = true;
    ProjectStore::update(changed);
    reload();
    EXPECT_TRUE(sidebar->focusedProject()->culled);
    ProjectStore::remove(changed);
    reload();
    ASSERT_TRUE(sidebar->focusedProject());
    EXPECT_EQ(sidebar->focusedProject()->name, "Gala") << "a project gone from the list stays entered";
}

TEST_F(ProjectsPane, DoubleClicksOpenTheRowOrWhileInsideTheEnteredProject)
{
    QStringList opened;
    sidebar->onOpenProject = [&](const Project &project) { opened.append(project.name); };
    emit list().doubleClicked(rowOf("Season"));
    // A row of -1 stands for no row: outside a project it opens nothing, while inside it means the
    // entered project. Two of the four signals thus account for the names expected, Season by its
    // row and Reel by being entered.
    emit list().doubleClicked(-1);
    Finish::set(true);
    sidebar->enterProject(reel);
    emit list().doubleClicked(-1);
    EXPECT_EQ(opened, QStringList({"Season", "Reel"}));
}

TEST_F(ProjectsPane, TheMenuOffersTheMirroringSwitchOnlyWithABackupPath)
{
    const QStringList plain = {"Open Project", "People…", "Ingest into This Project…", "Edit Project Details…",
                               "Show in File Manager", "---", "Remove from List (keeps the files)"};
    std::unique_ptr<QMenu> menu(sidebar->projectMenu(rowOf("Gala")));
    EXPECT_EQ(itemTitles(menu.get()), plain);

    const Project backed = saved("Backed", 1, [this](Project &project) { project.backupPath = projects + "/B"; });
    reload();
    // With nothing stored the project is backed up, so the item is checked; the second pass lists
    // its folder as left out and the check goes.
    for (const bool leftOut : {false, true}) {
        if (leftOut)
            Defaults::standard().setValue(ProjectWatch::leftOutKey, QStringList{QDir::cleanPath(backed.folder)});
        // Built again on each pass, so the check mark reflects the setting as it is now.
        menu.reset(sidebar->projectMenu(rowOf("Backed")));
        QStringList expected = plain;
        // Index 5 is the place right after "Show in File Manager" and before the separator.
        expected.insert(5, "Back Up Selects and Lightroom Changes");
        ASSERT_EQ(itemTitles(menu.get()), expected);
        EXPECT_EQ(menu->actions()[5]->isChecked(), !leftOut);
    }

    ProjectStore::remove(event);
    ProjectStore::remove(reel);
    ProjectStore::remove(season);
    ProjectStore::remove(backed);
    reload();
    EXPECT_EQ(list().count(), 0);
    // With an empty list and no row, creating a project is the one thing left to offer.
    menu.reset(sidebar->projectMenu(-1));
    EXPECT_EQ(itemTitles(menu.get()), QStringList({"New Project…"}));
    int asked = 0;
    sidebar->onNewProject = [&] { ++asked; };
    menu->actions()[0]->trigger();
    EXPECT_EQ(asked, 1);
}

TEST_F(ProjectsPane, MenuItemsActOnTheProjectAsItsFileHoldsIt)
{
    QStringList edited;
    sidebar->onEditProject = [&](const Project &project) { edited.append(project.name); };
    std::unique_ptr<QMenu> menu(sidebar->projectMenu(rowOf("Gala")));
    // The same menu is triggered twice, before and after the file is removed. Only the first
    // reaches onEditProject, which shows that the project is loaded when the item is picked and
    // not when the menu is built.
    menu->actions()[3]->trigger();
    ASSERT_TRUE(QFile::remove(event.folder + "/" + Project::fileName));
    menu->actions()[3]->trigger();
    EXPECT_EQ(edited, QStringList({"Gala"}));
}

TEST_F(ProjectsPane, TheProjectFolderQuestionAnswers)
{
    Finish::set(true);
    // Without the stored setting the folder opens in a new tab, which is why both folder answers
    // say "tab".
    Defaults::standard().remove("doubleClickNewSheet");
    QStringList done;
    sidebar->onOpenProject = [&](const Project &project) { done.append("project " + project.name); };
    sidebar->onOpenWith = [&](const QStringList &folders, bool newTab, bool deep) {
        done.append(QString("%1 %2 %3").arg(folders.join(","), newTab ? "tab" : "here", deep ? "deep" : "flat"));
    };
    // Goes through the buttons in their order. Button 3, Cancel, adds nothing, so four questions
    // leave three entries.
    for (int button : {0, 1, 2, 3}) {
        answer = button;
        sidebar->askProjectFolder(event);
    }
    EXPECT_EQ(done, QStringList({"project Gala", event.folder + " tab flat", event.folder + " tab deep"}));
    ASSERT_FALSE(alerts.isEmpty());
    EXPECT_EQ(alerts[0].message, "“Gala” is a project's folder");
    EXPECT_EQ(alerts[0].buttons,
              QStringList({"Open as Project", "Open Folder", "Open Folder and Subfolders", "Cancel"}));
}

TEST_F(ProjectsPane, AClickShowsTheFolderAndTheSelectionFollowsItsProjectThroughAReorder)
{
    QTest::mouseClick(list().widget(), Qt::LeftButton, {}, list().rowRect(rowOf("Season")).center());
    EXPECT_EQ(sidebar->tree()->folderAt(sidebar->tree()->currentIndex()), season.folder);
    Project later = season;
    // Moves Season from 10 June to 10 July, past the 13 June of the other two, so its row goes
    // from last to first and the selection has to follow the project, not the row number.
    later.firstDay = later.firstDay.addMonths(1);
    ProjectStore::update(later);
    // No reload is asked for: the store's notification alone must bring the new order.
    settle();
    EXPECT_EQ(shownNames().first(), "Season");
    EXPECT_EQ(list().selectedRow(), 0);
    ProjectStore::remove(later);
    settle();
    EXPECT_EQ(list().selectedRow(), -1) << "the selection stays where the reload left it";
}

TEST_F(ProjectsPane, ALongNameIsCutAtItsTailAndStillNamedWhole)
{
    const QString name = "Annual Conference of the Northern Photographic Societies, Second Evening";
    saved(name, 1, [](Project &) {});
    reload();
    QLabel *label = list().rowView(rowOf(name))->findChildren<QLabel *>().first();
    EXPECT_TRUE(label->text().endsWith("…"));
    // The name is cut to fit 150 pixels, measured in the label's own font.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), 150);
    EXPECT_EQ(accessibleName(label), name);
}

// With the new look on, a double-click on a project's own folder in the tree asks how to
// open it; with it off, or on an ordinary folder, the folder just opens.
TEST_F(ProjectsPane, ADoubleClickOnAProjectFolderInTheTreeAsks)
{
    // A real folder beside the projects that was never added to the store.
    const QString plain = projects + "/Plain";
    ASSERT_TRUE(QDir().mkpath(plain));
    QStringList opened;
    sidebar->onOpenWith = [&](const QStringList &folders, bool, bool) { opened.append(folders); };
    const struct {
        const char *name;
        bool newLook;
        QString folder;
        // How many questions are expected. The answer stays at 3, Cancel, so the row that asks
        // opens nothing.
        int alerts;
        QStringList opened;
    } rows[] = {
        {"project-folder", true, event.folder, 1, {}},
        {"project-folder-flat-look", false, event.folder, 0, {event.folder}},
        {"ordinary-folder", true, plain, 0, {plain}},
    };
    for (const auto &row : rows) {
        Finish::set(row.newLook);
        alerts.clear();
        opened.clear();
        NavigatorTree *tree = sidebar->tree();
        // Opens the way to the folder first, so that indexOf finds a row to double-click.
        tree->openInNavigator(row.folder);
        tree->doubleClickedRow(tree->navigatorModel()->indexOf(row.folder));
        EXPECT_EQ(alerts.size(), row.alerts) << row.name;
        EXPECT_EQ(opened, row.opened) << row.name;
    }
}

} // namespace
