/*
 * Builds the copy sheet over photos written to a temporary project folder, with no main window:
 * each test makes a SelectsModel, puts a SelectsView on it and reads the result from the widgets.
 * Widgets are looked up by accessible name, so the tests also pin what a screen reader is given.
 * The view's callbacks do no work here; they write into the fixture's members, which the tests
 * compare. The model makes its plan after the view is up, so titles and button states that depend
 * on it are read after planned(). Settings and the Lightroom folder live outside the fixture and
 * are cleared around each test.
 */
#include "Korvelo/Selects/SelectsView.h"

#include "Korvelo/Selects/LightroomSection.h"
#include "KorveloCore/Selects/LightroomLink.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/Selects/SelectsKeys.h"
#include "tests/support/ScreenReaderToggle.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The sheet over real photos of a project's batch folder, with its actions noted.
class SelectsViewTest : public testing::Test
{
protected:
    // Clears the settings and the Lightroom folder here as well as in TearDown, since a run that
    // was killed never got that far. With the keys gone the sheet starts from its defaults, which
    // the tests lean on: tagged photos are the picks and sending to Lightroom is on.
    void SetUp() override
    {
        for (const QString &key : selectsKeys())
            Defaults::standard().remove(key);
        QDir(LightroomLink::folder()).removeRecursively();
        project.name = QStringLiteral("Gala");
        project.folder = temp.filePath("Gala");
    }
    void TearDown() override
    {
        // The view has to go here. Left to the destructor it would outlive `actions`, `shown` and
        // `reviewed`, which are declared after it and which its callbacks write to.
        view.reset();
        for (const QString &key : selectsKeys())
            Defaults::standard().remove(key);
        QDir(LightroomLink::folder()).removeRecursively();
    }

    // Writes a file whose bytes are its own name and returns a Photo over it, so two names never
    // share contents and a copy under the same name can be made to match. The default folder is a
    // batch's Card; the sheet's destination is the Selects folder beside it.
    Photo photo(const QString &name, bool tagged, const QString &folder = QStringLiteral("Day 1/01 Dinner/Card"))
    {
        const QString path = project.folder + u'/' + folder + u'/' + name;
        TestFiles::put(path, name.toUtf8());
        Photo made(path);
        made.setTagged(tagged);
        return made;
    }

    // Replaces the model and the view, so a test may call it once per row. `actions`, `shown` and
    // `reviewed` keep what earlier rows left in them. The paths in `sent` have to be in the form
    // Project::standardised gives.
    void make(const QList<Photo> &photos, bool inProject = true, const QSet<QString> &sent = {})
    {
        model = std::make_shared<SelectsModel>(photos, QSet<int>(), inProject ? std::optional(project) : std::nullopt, sent);
        view = std::make_unique<SelectsView>(
            model, [this] { actions.append("close"); }, [this] { actions.append("copy"); },
            [this](const QList<int> &photos, const QString &label) { shown = {photos, label}; },
            [this](const QList<int> &photos, const QString &label) { reviewed = {photos, label}; });
        // A fatal failure in there returns from planned() only, so the test itself goes on with a
        // sheet that has no plan.
        planned();
    }
    // The plan is made behind the sheet.
    void planned() const { ASSERT_TRUE(Wait::until([&] { return model->planReady(); })); }

    // Gives the first descendant of this widget type with the name, hidden ones included, or null.
    // The type matters, because a label and a control may carry the same name. Tests that use the
    // result directly rely on the widget being there.
    template<typename Widget>
    Widget *named(const QString &name) const
    {
        for (Widget *widget : view->findChildren<Widget *>())
            if (widget->accessibleName() == name)
                return widget;
        return nullptr;
    }
    // The main button is found by being the default one, because its title changes with the plan.
    QPushButton *lastButton() const
    {
        for (QPushButton *button : view->findChildren<QPushButton *>())
            if (button->isDefault())
                return button;
        return nullptr;
    }
    // The view is never shown, so isVisible() would be false for all its children; isVisibleTo()
    // asks whether the widget would appear if the view did. Null counts as not visible, so a false
    // result also covers a widget that was never made.
    bool visible(QWidget *widget) const { return widget && widget->isVisibleTo(view.get()); }
    QString labelText(const QString &name) const
    {
        QLabel *label = named<QLabel>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }

    QTemporaryDir temp;
    Project project;
    std::shared_ptr<SelectsModel> model;
    std::unique_ptr<SelectsView> view;
    // Callback names in the order they came, which lets a test tell close before copy from the
    // reverse.
    QStringList actions;
    // Holds the latest call only: the photo indices and the text for the review bar.
    std::pair<QList<int>, QString> shown;
    std::pair<QList<int>, QString> reviewed;
};

// New photos decide the title and those already there count only when nothing is new: 12 new with
// 3 present is "Copy 12 Photos", 0 new with 3 present is "Update Selects". With both at zero the
// bare "Copy" is left. The 1,234 row pins the thousands separator.
TEST(SelectsViewTitles, TheCopyButtonNamesWhatItDoes)
{
    const struct
    {
        int fresh;
        int already;
        const char *title;
    } rows[] = {{1, 0, "Copy 1 Photo"}, {12, 3, "Copy 12 Photos"}, {1234, 0, "Copy 1,234 Photos"},
                {0, 3, "Update Selects"}, {0, 0, "Copy"}};
    for (const auto &row : rows)
        EXPECT_EQ(SelectsView::copyTitle(row.fresh, row.already), row.title);
}

// The sheet is up before the Selects folders are read: until then it says so, and there is
// nothing to copy yet.
TEST_F(SelectsViewTest, TheSheetOpensBeforeThePlanIsIn)
{
    // Built by hand because make() waits for the plan, and everything up to planned() has to be
    // read before it comes in. The two review callbacks may be null, as nothing here presses their
    // buttons.
    model = std::make_shared<SelectsModel>(QList<Photo>{photo("A.JPG", true)}, QSet<int>(), project, QSet<QString>());
    view = std::make_unique<SelectsView>(model, [] {}, [] {}, nullptr, nullptr);
    EXPECT_TRUE(named<QLabel>("Looking in the Selects folders\u2026"));
    EXPECT_FALSE(lastButton()->isEnabled());
    EXPECT_EQ(lastButton()->statusTip(), "Looking in the Selects folders\u2026");
    EXPECT_EQ(lastButton()->accessibleDescription(), "Looking in the Selects folders\u2026") << "what a screen reader says";
    EXPECT_EQ(labelText("Collections"), "\u2026");
    planned();
    EXPECT_EQ(lastButton()->text(), "Copy 1 Photo");
    EXPECT_TRUE(lastButton()->isEnabled());
    EXPECT_EQ(lastButton()->accessibleDescription(), "") << "no reason once it can be pressed";
    EXPECT_EQ(labelText("Collections"), "Batches \u203A Batch1");
}

// Both photos are untagged, so the default rule picks none of them. The sheet gives the reason in
// its status line as well as in the body, and Return on the disabled default button must neither
// close the sheet nor start a copy.
TEST_F(SelectsViewTest, NoPicksLeaveNothingToCopy)
{
    make({photo("A.JPG", false), photo("B.JPG", false)});
    EXPECT_TRUE(named<QLabel>("No photos to copy."));
    EXPECT_EQ(lastButton()->text(), "Copy");
    EXPECT_FALSE(lastButton()->isEnabled());
    EXPECT_EQ(lastButton()->statusTip(), "No photos to copy.");
    EXPECT_FALSE(visible(named<QLabel>("Already in Selects")));
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_TRUE(actions.isEmpty());
}

TEST_F(SelectsViewTest, PicksAllThereAlreadyOnlyUpdate)
{
    QList<Photo> photos;
    for (const char *name : {"A.JPG", "B.JPG", "C.JPG"}) {
        photos.append(photo(QLatin1String(name), true));
        // Same name and same bytes as the file on the card, which is what makes the photo count as
        // already there.
        TestFiles::put(project.folder + "/Day 1/01 Dinner/Selects/" + name, name);
    }
    make(photos);
    EXPECT_TRUE(named<QLabel>("0 new, 3 already there"));
    EXPECT_TRUE(named<QLabel>("Day 1 \u203A 01 Dinner \u203A Selects"));
    EXPECT_EQ(labelText("Already in Selects"), "3 already in Selects: only their stars and labels are updated.");
    EXPECT_EQ(lastButton()->text(), "Update Selects");
    QTest::keyClick(view.get(), Qt::Key_Return);
    // With 0 new photos there is still work to do, so Return goes through. The sheet closes first,
    // then the copy starts.
    EXPECT_EQ(actions, (QStringList{"close", "copy"}));
}

// The rows run in sequence on one sheet, so each also checks that the popup of the rule before it
// went away: after "Colour label" both popups must be hidden for "Selected".
TEST_F(SelectsViewTest, TheRuleShowsItsOwnPopup)
{
    make({photo("A.JPG", true)});
    QComboBox *which = named<QComboBox>("Picks");
    const struct
    {
        const char *rule;
        bool stars;
        bool label;
    } rows[] = {{"Rated at least", true, false}, {"Colour label", false, true}, {"Selected", false, false},
                {"Tagged", false, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.rule);
        which->setCurrentText(QLatin1String(row.rule));
        // Setting the text from code changes the index but doesn't send activated(), which Qt
        // keeps for choices by the user. The signal is sent by hand so the sheet reacts as it
        // would to a click.
        emit which->activated(which->currentIndex());
        EXPECT_EQ(visible(named<QComboBox>("Minimum rating")), row.stars);
        EXPECT_EQ(visible(named<QComboBox>("Colour label")), row.label);
    }
    EXPECT_EQ(named<QComboBox>("Minimum rating")->itemText(2), "\u2605\u2605\u2605");
}

// Without a project the section isn't created at all, which is why the child is looked for and not
// its visibility.
TEST_F(SelectsViewTest, OutsideAProjectThereIsNoLightroomSection)
{
    make({photo("A.JPG", true)}, false);
    EXPECT_FALSE(view->findChild<LightroomSection *>());
    EXPECT_TRUE(labelText("Backup").endsWith("Not in a project: no backup is made."));
}

// Photos sent as live requests are included until the user leaves them out. In row "two", one
// tagged pick and two sent photos give "Copy 3 Photos", and "Leave them out" brings that down to
// "Copy 1 Photo". In row "one", C.JPG is neither picked nor sent, so it must not be counted
// anywhere.
TEST_F(SelectsViewTest, LiveRequestPhotosLeftOutAreNamedAndShown)
{
    const struct
    {
        const char *name;
        QSet<QString> sent;
        QString text;
        QString label;
    } rows[] = {
        {"one", {"B.JPG"}, "1 photo from this batch went out as live requests but isn't in your picks.",
         "Reviewing 1 live-request photo you didn't pick"},
        {"two", {"B.JPG", "C.JPG"}, "2 photos from this batch went out as live requests but aren't in your picks.",
         "Reviewing 2 live-request photos you didn't pick"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        actions.clear();
        const QList<Photo> photos{photo("A.JPG", true), photo("B.JPG", false), photo("C.JPG", false)};
        QSet<QString> sent;
        for (const QString &name : row.sent)
            sent.insert(Project::standardised(project.folder + "/Day 1/01 Dinner/Card/" + name));
        make(photos, true, sent);
        EXPECT_EQ(labelText("Live requests left out"), row.text);
        EXPECT_EQ(lastButton()->text(), QStringLiteral("Copy %1 Photos").arg(1 + row.sent.size()));
        named<QPushButton>("Leave them out")->click();
        // The choice changes what is copied, so the title is read only once the plan is ready
        // again.
        planned();
        EXPECT_EQ(lastButton()->text(), "Copy 1 Photo");
        named<QPushButton>("Show Me")->click();
        // "Show Me" closes the sheet and hands over the left-out photos; nothing is copied.
        EXPECT_EQ(actions, QStringList{"close"});
        EXPECT_EQ(shown.second, row.label);
        EXPECT_EQ(shown.first.size(), row.sent.size());
    }
}

// A screen reader checks a live-request choice without a click: the copy plan follows all
// the same.
TEST_F(SelectsViewTest, ALiveRequestChoiceCheckedByAScreenReaderIsPlanned)
{
    const QList<Photo> photos{photo("A.JPG", true), photo("B.JPG", false)};
    make(photos, true, {Project::standardised(project.folder + "/Day 1/01 Dinner/Card/B.JPG")});
    // "Leave them out" goes first because including is the starting state. That way both rows are
    // a real change, from 2 photos to 1 and back to 2.
    const struct
    {
        const char *choice;
        bool include;
        const char *copy;
    } cases[] = {{"Leave them out", false, "Copy 1 Photo"}, {"Include them", true, "Copy 2 Photos"}};
    for (const auto &each : cases) {
        screenReaderToggles(named<QPushButton>(each.choice));
        EXPECT_EQ(model->includeLive(), each.include) << each.choice;
        planned();
        EXPECT_EQ(lastButton()->text(), each.copy) << each.choice;
    }
}

// The check's result is fed in through checkSimilar(), so the test decides the stacks. The line
// that says the check is running shows from the start and must go once a result is in, whether or
// not it found anything.
TEST_F(SelectsViewTest, PicksFromOneStackAreOfferedForReviewOnceChecked)
{
    QList<Photo> photos;
    for (int i = 0; i < 6; ++i)
        photos.append(photo(QStringLiteral("P%1.JPG").arg(i), true));
    make(photos);
    EXPECT_TRUE(visible(named<QLabel>("Same-stack check")));
    EXPECT_EQ(labelText("Same-stack check"), "Checking for picks from the same stack\u2026");
    // A stack of one is no choice to review, so {5} drops out: 3 + 2 gives 5 picks in 2 stacks.
    // The review gets the indices of both stacks as one list.
    model->checkSimilar({QList<QList<int>>{{0, 1, 2}, {3, 4}, {5}}, temp.path(), {}});
    EXPECT_FALSE(visible(named<QLabel>("Same-stack check")));
    EXPECT_EQ(labelText("Picks from the same stack"), "5 of these come from the same stack (2 stacks).");
    named<QPushButton>("Review Them")->click();
    EXPECT_EQ(reviewed.first, (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(reviewed.second, "Reviewing 5 picks from 2 stacks");

    // A later result replaces the earlier one. With single-photo stacks only, the offer goes away
    // too.
    model->checkSimilar({QList<QList<int>>{{0}, {1}}, temp.path(), {}});
    EXPECT_FALSE(visible(named<QLabel>("Same-stack check")));
    EXPECT_FALSE(visible(named<QLabel>("Picks from the same stack")));
}

TEST_F(SelectsViewTest, EscapeCancels)
{
    make({photo("A.JPG", true)});
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(actions, QStringList{"close"});
}

// ---- The Lightroom section ----------------------------------------------------------------

class LightroomSectionTest : public SelectsViewTest
{
protected:
    // Null when the sheet was made outside a project.
    LightroomSection *section() const { return view->findChild<LightroomSection *>(); }
    QToolButton *catalogMenu() const { return named<QToolButton>("Catalogue"); }
    // The enabled state is folded into the text, so one list comparison checks the entries, their
    // order and which of them can be chosen.
    QStringList menuItems() const
    {
        QStringList items;
        for (QAction *item : catalogMenu()->menu()->actions())
            items.append(item->text() + (item->isEnabled() ? "" : " (disabled)"));
        return items;
    }
};

// The key was removed in SetUp and the toggle starts on, so the first click is the one that turns
// it off and stores false. Only after that click is there a stored value to read.
TEST_F(LightroomSectionTest, TheToggleShowsTheChoices)
{
    make({photo("A.JPG", true)});
    QCheckBox *toggle = named<QCheckBox>("Send to Lightroom");
    toggle->click();
    EXPECT_FALSE(Defaults::standard().boolValue(SelectsModel::lightroomKey).value());
    EXPECT_FALSE(visible(catalogMenu()));
    EXPECT_FALSE(visible(named<QLabel>("How Import goes")));
    toggle->click();
    EXPECT_TRUE(visible(catalogMenu()));
    EXPECT_TRUE(visible(named<QLabel>("Presets hint")));
    EXPECT_EQ(labelText("Presets hint"), "Your presets are listed once Lightroom has been open with the Korvelo plug-in.");
    // With no settings.txt the list has one entry, the choice of no preset.
    EXPECT_EQ(named<QComboBox>("Develop preset")->count(), 1);
    EXPECT_EQ(labelText("Collections"), "Batches \u203A Batch1");
}

TEST_F(LightroomSectionTest, TheCatalogueMenuNamesTheChoice)
{
    // A photo in "Loose" belongs to no batch, so the collection line has only a dash.
    make({photo("A.JPG", true, "Loose")});
    EXPECT_EQ(catalogMenu()->text(), "Choose\u2026");
    EXPECT_EQ(menuItems(), QStringList{"Choose Another Catalogue\u2026"});
    EXPECT_FALSE(visible(named<QPushButton>("Open in Lightroom")));
    EXPECT_EQ(labelText("Catalogue state"), "No catalogue chosen: the photos wait for the catalogue linked to this project.");
    EXPECT_EQ(labelText("Collections"), "\u2014");

    // Takes the place of the file dialog. The file is never created: the menu's name comes from
    // the path alone, without its extension.
    model->askForCatalog = [this](const std::optional<QString> &) { return temp.filePath("Summer Wedding.lrcat"); };
    // The first entry is the chooser only while no catalogue is chosen. Afterwards the current
    // catalogue stands first, disabled, and the entry that clears the choice is last.
    catalogMenu()->menu()->actions().first()->trigger();
    EXPECT_EQ(catalogMenu()->text(), "Summer Wedding");
    EXPECT_EQ(menuItems(), (QStringList{"Summer Wedding (disabled)", "Choose Another Catalogue\u2026",
                                        "None (the project's linked catalogue)"}));
    catalogMenu()->menu()->actions().last()->trigger();
    EXPECT_EQ(catalogMenu()->text(), "Choose\u2026");
}

TEST_F(LightroomSectionTest, ThePresetEndsTheExplanation)
{
    // A repeated developPreset line adds a preset and doesn't replace the one before: Warm and
    // Cool with the no-preset entry make 3, and Warm is at index 1.
    TestFiles::put(LightroomLink::folder() + "/settings.txt", "developPreset=Warm\ndevelopPreset=Cool\n");
    make({photo("A.JPG", true)});
    EXPECT_TRUE(labelText("How Import goes").endsWith("go into the collection above."));
    EXPECT_FALSE(visible(named<QLabel>("Presets hint")));
    QComboBox *preset = named<QComboBox>("Develop preset");
    ASSERT_EQ(preset->count(), 3);
    preset->setCurrentIndex(1);
    emit preset->activated(1);
    EXPECT_TRUE(labelText("How Import goes").endsWith("go into the collection above and get Warm."));
    EXPECT_EQ(Defaults::standard().stringValue(SelectsModel::presetKey), "Warm");
}

// "Open in Lightroom" reads the plug-in's report again 5, 15 and 35 seconds later; the
// read that finds the catalogue open turns the line green and takes the button away.
TEST_F(LightroomSectionTest, OpeningTheCatalogueReadsTheReportThreeTimes)
{
    const QString catalog = temp.filePath("Gala.lrcat");
    TestFiles::put(catalog, "catalogue");
    // make() passes the model a copy of the project, so the catalogue has to be set before it.
    project.lightroomCatalog = catalog;
    make({photo("A.JPG", true)});
    QList<std::pair<int, std::function<void()>>> scheduled;
    QStringList opened;
    // The delayed reads are collected and run by hand, so the test checks the delays without
    // waiting 35 seconds. Both hooks refer to local variables and may be called only while this
    // test runs.
    section()->schedule = [&](int ms, std::function<void()> task) { scheduled.append({ms, std::move(task)}); };
    section()->openCatalog = [&](const QString &file) { opened.append(file); };
    QLabel *state = named<QLabel>("Catalogue state");
    EXPECT_EQ(state->text(), "Lightroom isn't open. Import opens when you open Gala in it.");

    named<QPushButton>("Open in Lightroom")->click();
    EXPECT_EQ(opened, QStringList{catalog});
    ASSERT_EQ(scheduled.size(), 3);
    EXPECT_EQ((QList<int>{scheduled[0].first, scheduled[1].first, scheduled[2].first}), (QList<int>{5000, 15000, 35000}));
    // No report has been written yet, so the first read must leave the catalogue as not open.
    scheduled[0].second();
    EXPECT_FALSE(model->catalogState().isOpen);
    // The report gives its time in seconds since the epoch with three decimals, hence the division
    // by 1000. It has to be recent and name the same standardised path for the catalogue to count
    // as open.
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000;
    TestFiles::put(LightroomLink::folder() + "/settings.txt",
                   ("catalog=" + Project::standardised(catalog) + "\nseen=" + QString::number(now, 'f', 3) + "\n").toUtf8());
    scheduled[1].second();
    EXPECT_EQ(state->text(), "Open in Lightroom now: Import opens as soon as the copies are checked.");
    EXPECT_EQ(state->foregroundRole(), QPalette::WindowText);
    EXPECT_FALSE(visible(named<QPushButton>("Open in Lightroom")));
}

} // namespace
