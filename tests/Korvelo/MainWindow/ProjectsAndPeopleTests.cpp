// The People windows and the person sheets on their own: a real sheet of files, and small
// fakes of the window's neighbours, which note each call. The whole window's people are
// tried in MainControllerPeopleTests.cpp and MainControllerPersonSheetTests.cpp.
#include "Korvelo/MainWindow/ProjectsAndPeople.h"

#include "Korvelo/Common/Controls/Unavailable.h"
#include "Korvelo/ContactSheet/Library/SheetFilter.h"
#include "Korvelo/MainWindow/Seams/Window/FindShowing.h"
#include "Korvelo/MainWindow/Seams/Loupe/KeyTargets.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetFiltering.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetLoading.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownLibrary.h"
#include "Korvelo/MainWindow/Seams/Sheet/TabChanges.h"
#include "Korvelo/MainWindow/Seams/Sheet/TabChoosing.h"
#include "Korvelo/MainWindow/Seams/Sheet/TabMaking.h"
#include "Korvelo/MainWindow/Seams/Window/WindowViews.h"
#include "tests/Korvelo/MainWindow/FakePanelShowing.h"
#include "tests/Korvelo/MainWindow/FakeSheetWindow.h"
#include "tests/Korvelo/MainWindow/RoleSheetTest.h"

#include <QDir>

namespace {

// Every neighbour of the projects and people at once: the window of FakeSheetWindow, tabs
// the test lays out, a filter the changes apply to, and the rest noted.
class PeopleFakes : public FakeSheetWindow,
                    public ShownLibrary,
                    public WindowViews,
                    public KeyTargets,
                    public SheetLoading,
                    public TabChoosing,
                    public TabChanges,
                    public TabMaking,
                    public SheetFiltering,
                    public FindShowing,
                    public FakePanelShowing
{
public:
    // One object fills all thirteen places, each converted to the base class that place asks for.
    // Because the neighbours share one `calls` list, a test can check the order of calls made to
    // different neighbours.
    ProjectsAndPeople::Neighbours neighbours()
    {
        return {*this, *this, *this, *this, *this, *this, *this, *this, *this, *this, *this, *this, *this};
    }

    QList<int> targets;
    // The answer of currentTabIsUntitled(), which decides whether an opened person takes over the
    // current tab or gets a new one.
    bool untitled = true;
    SheetFilter filter;

    // The inherited fakes report through this override, so their entries stand in the same list,
    // in order, as those this class writes itself.
    void note(const QString &call) override { calls << call; }

    const std::shared_ptr<Library> &library() const override { return shown; }
    // The name must be qualified: a plain views() would call this override again without end.
    const MainWindowViews &views() const override { return FakeCullSheet::views(); }

    bool previewKey() const override { return false; }
    QList<int> keyTargets() const override { return targets; }

    void open(const QStringList &folders, bool, bool, bool, bool) override { calls << "open " + folders.join(", "); }
    void rescan(const std::optional<QSet<QString>> &) override { calls << "rescan"; }

    // Returned by reference, so the list has to be a member. It stays empty here and no tab is
    // current, so no open tab can already hold the person.
    const QList<std::shared_ptr<SheetTab>> &tabs() const override { return m_tabs; }
    int currentTab() const override { return -1; }
    void selectTab(int index) override { calls << QStringLiteral("select %1").arg(index); }

    void replaceCurrentTab(std::shared_ptr<SheetTab>) override { calls << "replaceCurrentTab"; }
    void ingestFinished(const QStringList &) override { calls << "ingestFinished"; }
    void waitForStacksSoon(const std::shared_ptr<Library> &, std::chrono::milliseconds) override
    {
        calls << "waitForStacksSoon";
    }
    void updateTitle() override { calls << "updateTitle"; }

    bool currentTabIsUntitled() const override { return untitled; }
    void newTab() override { calls << "newTab"; }
    void appendCurrentTab(std::shared_ptr<SheetTab>) override { calls << "appendCurrentTab"; }
    void saveTabState() override { calls << "saveTabState"; }

    void changeFilter(const std::function<void(SheetFilter &)> &change) override
    {
        // The change is applied before the call is noted, and at once, so a test can read `filter`
        // as soon as the method it tries returns.
        change(filter);
        calls << "changeFilter";
    }

    void showFind(bool, const std::optional<QSet<QString>> &) override { calls << "showFind"; }

private:
    QList<std::shared_ptr<SheetTab>> m_tabs;
};

// `fakes` belongs to the base class, so it is built before `people` and destroyed after it, and
// the references handed over stay good. `people` is built before SetUp() opens the sheet, so it
// has to ask for the library when it needs it.
class ProjectsAndPeopleTest : public RoleSheetTest<PeopleFakes>
{
protected:
    // The path is relative to the project's folder. The correction test expects the face on
    // IMG_2.CR3 under the key "IMG_2.CR3#0".
    static PeopleGrouper::FaceRef face(const QString &path) { return {path, 0, {}, 0, 0.5f}; }

    // The project is the sheet's folder; Anna is on IMG_1 and IMG_2, not on IMG_3.
    QString root() const { return Project::standardised(folder()); }
    // The id has the same form as a face's key: it is that of her face on IMG_1, the first in her
    // list.
    PeopleGrouper::Person anna{"IMG_1.CR3#0", {face("IMG_1.CR3"), face("IMG_2.CR3")}, "Anna"};

    ProjectsAndPeople people{fakes.neighbours()};
};

} // namespace

// Opens Anna twice, once for each answer of currentTabIsUntitled(). Only the second call differs,
// replaceCurrentTab or appendCurrentTab. The tabs' state is saved before the person's sheet takes
// its place, and the filter changes only after that sheet shows.
TEST_F(ProjectsAndPeopleTest, APersonOpensAsASheetInTheUntitledTabElseInANewOne)
{
    Project project;
    project.name = "Wedding";
    project.folder = folder();
    for (const bool untitled : {true, false}) {
        SCOPED_TRACE(untitled ? "untitled" : "titled");
        fakes.calls.clear();
        fakes.untitled = untitled;

        people.openPerson(project, anna, folder(), false);

        const QString placed = untitled ? "replaceCurrentTab" : "appendCurrentTab";
        EXPECT_EQ(fakes.calls,
                  (QStringList{"saveTabState", placed, QStringLiteral("show People \u203A Anna"), "changeFilter"}));
        // Asserted rather than expected, as the next line dereferences the optional.
        ASSERT_TRUE(fakes.shown->person());
        // The link holds the standardised folder, not the path as passed in, so it has to be
        // compared with root().
        EXPECT_EQ(*fakes.shown->person(), (Library::PersonLink{root(), anna.id, anna.name}));
        EXPECT_EQ(fakes.shown->sort(), SortMethod::faceSize);
        EXPECT_EQ(fakes.filter.view, SheetFilter::View::selected);
        // TearDown() waits for the writes of `sheet` only. The person's sheet is another one, so
        // its writes must end here, before the next round or the end of the test.
        fakes.shown->waitForWrites();
    }
}

// IMG_2 is the target while IMG_1 and IMG_2 are both selected. That tells the photos acted on from
// the selection: only IMG_2 is corrected and leaves the selection.
TEST_F(ProjectsAndPeopleTest, NotThisPersonStoresTheCorrectionTakesTheTargetsOutAndSaysHowMany)
{
    QList<QHash<QString, QString>> recorded;
    QStringList regroups;
    people.peopleWindows.people = [this](const QString &projectFolder) {
        // Answers for the standardised folder alone, so a lookup by any other spelling of the path
        // finds nobody.
        return projectFolder == root() ? QList<PeopleGrouper::Person>{anna} : QList<PeopleGrouper::Person>{};
    };
    people.peopleWindows.recordNotThis = [&](const Project &, const QHash<QString, QString> &notThis) {
        recorded << notThis;
    };
    people.peopleWindows.regroup = [&](const Project &project) { regroups << project.folder; };
    fakes.targets = {photo("IMG_2.CR3")};
    fakes.filter.selected = {photo("IMG_1.CR3"), photo("IMG_2.CR3")};

    // The sheet has no person yet, so the command must end before it stores, regroups or says
    // anything.
    people.notThisPerson();
    EXPECT_TRUE(fakes.calls.isEmpty()) << "no person sheet";

    sheet->setPerson(Library::PersonLink{root(), anna.id, anna.name});
    people.notThisPerson();

    // The key is the face taken out and the value is the id of the person it isn't: Anna's face on
    // IMG_2 is recorded against "IMG_1.CR3#0".
    EXPECT_EQ(recorded, (QList<QHash<QString, QString>>{{{"IMG_2.CR3#0", "IMG_1.CR3#0"}}}));
    EXPECT_EQ(regroups.size(), 1);
    EXPECT_EQ(fakes.filter.selected, QSet<int>{photo("IMG_1.CR3")});
    // The banner counts the targets, 1, not the two photos that were selected.
    EXPECT_EQ(fakes.calls, (QStringList{"changeFilter", "banner 1 photo taken out of Anna."}));
}

TEST_F(ProjectsAndPeopleTest, AFolderGetsItsPeopleWindowOnlyWhenFaceRecognitionIsThere)
{
    struct Case
    {
        const char *name;
        // An empty function and one that answers false are different cases, each with its own
        // message. The empty one must be tested before it is called, as calling an empty
        // std::function throws.
        std::function<bool()> available;
        QString call;
    };
    // The panel's key holds the cleaned folder twice and ends in "|r" for the call below, which
    // passes true. A path cleaned differently would give another key.
    const QString key = QStringLiteral("people-") + QDir::cleanPath(folder()) + '|' + QDir::cleanPath(folder()) + "|r";
    const QList<Case> cases{
        {"not in this version", {}, "banner " + Unavailable::people},
        {"no face model", [] { return false; },
         "banner People isn't available: the face model is missing from the app."},
        {"there", [] { return true; }, "panel " + key},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fakes.calls.clear();
        people.peopleWindows.available = c.available;

        people.showPeople(folder(), true);

        // The whole list is compared, so a refusal shows its banner and opens no panel, and a
        // success opens the panel without a banner.
        EXPECT_EQ(fakes.calls, QStringList{c.call});
    }
}
