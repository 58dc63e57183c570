#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/ProjectsAndPeople.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"

#include <QDir>
#include <QLabel>

namespace {

// A person's sheet over a folder of real RAW files, the project being the folder itself;
// the people scanner is a stand-in that holds one person and notes what is stored.
class MainControllerPersonSheet : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        for (const char *stem : {"A", "B", "C", "D"})
            raw(stem);
        project.name = "Wedding";
        project.folder = folder();
        controller.sheetTabs().newTab();
        controller.projectsAndPeople().peopleWindows.people = [this](const QString &projectFolder) {
            return projectFolder == QDir::cleanPath(folder()) ? QList<PeopleGrouper::Person>{anna}
                                                               : QList<PeopleGrouper::Person>{};
        };
        controller.projectsAndPeople().peopleWindows.recordNotThis = [this](const Project &, const QHash<QString, QString> &edits) {
            recorded.insert(edits);
        };
        controller.projectsAndPeople().peopleWindows.regroup = [this](const Project &regrouped) { regroups.append(regrouped.folder); };
    }

    static PeopleGrouper::FaceRef face(const QString &path, int index, float size)
    {
        return {path, index, {}, 0, size};
    }

    void openAnna() { controller.projectsAndPeople().openPerson(project, anna, folder(), false); }

    QStringList shown() const { return shownNames(*controller.library()); }

    void select(const QStringList &names)
    {
        QSet<int> cells;
        const QList<int> visible = controller.library()->visible();
        for (qsizetype cell = 0; cell < visible.size(); ++cell)
            if (names.contains(QFileInfo(controller.library()->photos().at(visible[cell]).url()).completeBaseName()
                               + ".CR3"))
                cells.insert(int(cell));
        controller.grid()->setSelection(cells);
    }

    MainController controller;
    Project project;
    // On A twice (the larger face counts), on B and on C; not on D.
    PeopleGrouper::Person anna{"A.CR3#0",
                               {face("A.CR3", 0, 0.1f), face("A.CR3", 1, 0.5f), face("B.CR3", 0, 0.3f),
                                face("C.CR3", 0, 0.2f)},
                               "Anna"};
    QHash<QString, QString> recorded;
    QStringList regroups;
};

} // namespace

// The person's photos only, largest face first, in the untitled tab that showed; a
// sheet showing gets a tab of its own for the next person, titled "Person" when unnamed.
TEST_F(MainControllerPersonSheet, APersonOpensAsASheetOfTheirPhotosLargestFaceFirst)
{
    PeopleWindowSource::OpenPerson chosen;
    controller.projectsAndPeople().peopleWindows.available = [] { return true; };
    controller.projectsAndPeople().peopleWindows.makeView = [&chosen](const Project &, const std::optional<QString> &, bool,
                                                  std::function<void()>, PeopleWindowSource::OpenPerson open) {
        chosen = std::move(open);
        return new QLabel("people");
    };
    controller.projectsAndPeople().showPeople(project);
    ASSERT_TRUE(chosen);
    chosen(anna, folder(), false);

    ASSERT_EQ(controller.sheetTabs().tabs().size(), 1);
    ASSERT_TRUE(controller.library());
    EXPECT_EQ(controller.library()->displayName(), "People \u203A Anna");
    EXPECT_EQ(shown(), (QStringList{"A.CR3", "B.CR3", "C.CR3"}));
    ASSERT_TRUE(controller.library()->person());
    EXPECT_EQ(controller.library()->person()->personID, "A.CR3#0");
    EXPECT_EQ(controller.library()->faceSizes().value(QDir::cleanPath(folder() + "/A.CR3")), 0.5f);

    anna.name.reset();
    openAnna();
    EXPECT_EQ(controller.sheetTabs().tabs().size(), 2);
    EXPECT_EQ(controller.sheetTabs().currentTab(), 1);
    EXPECT_EQ(controller.library()->displayName(), "People \u203A Person");
}

// Taking photos out records each of their faces against a face the person keeps (or the
// person itself when none is left), shows the sheet without them, regroups the project
// and says how many went.
TEST_F(MainControllerPersonSheet, NotThisPersonTakesTheTargetsOutOfThePerson)
{
    openAnna();
    select({"A.CR3"});
    controller.projectsAndPeople().notThisPerson();
    EXPECT_EQ(recorded, (QHash<QString, QString>{{"A.CR3#0", "B.CR3#0"}, {"A.CR3#1", "B.CR3#0"}}));
    EXPECT_EQ(shown(), (QStringList{"B.CR3", "C.CR3"}));
    EXPECT_EQ(regroups, QStringList{folder()});
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), "1 photo taken out of Anna.");

    recorded.clear();
    anna.name.reset();
    openAnna();
    select({"A.CR3", "B.CR3", "C.CR3"});
    controller.projectsAndPeople().notThisPerson();
    EXPECT_EQ(recorded.value("C.CR3#0"), "A.CR3#0");
    EXPECT_EQ(recorded.size(), 4);
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), "3 photos taken out of this person.");
}

// Without a person sheet, without targets or without people scanned for the project,
// nothing is stored and nothing said.
TEST_F(MainControllerPersonSheet, NotThisPersonNeedsAPersonSheetTargetsAndPeople)
{
    controller.sheetTabs().open({folder()}, false, false, false, false);
    select({"A.CR3"});
    controller.projectsAndPeople().notThisPerson();

    openAnna();
    controller.grid()->setSelection({});
    controller.projectsAndPeople().notThisPerson();

    controller.projectsAndPeople().peopleWindows.people = [](const QString &) { return QList<PeopleGrouper::Person>{}; };
    select({"A.CR3"});
    controller.projectsAndPeople().notThisPerson();

    EXPECT_TRUE(recorded.isEmpty());
    EXPECT_TRUE(regroups.isEmpty());
    EXPECT_TRUE(controller.windowMessages().banner().text.isEmpty());
}
