/*
 * Tests the settings window as a whole through its real widgets: the search field, sidebar rows,
 * search results, page controls and reset buttons. Typing a word replaces the page with results
 * and dims pages without a match; clicking a row or a result ends the search, and a result also
 * marks its setting a little later. The fixture's services record alerts and commands instead of
 * acting on them. Tests store values before opening the window, or change them while it is open to
 * see it follow. The fixture removes no settings, so the tests count on starting with none stored.
 */
#include "Korvelo/SettingsWindow/PreferencesView.h"

#include "Korvelo/Common/Appearance/ColorClassSwatches.h"
#include "Korvelo/KeyboardShortcuts/KeyboardShortcutsView.h"
#include "Korvelo/SettingsWindow/ColorClassEditor.h"
#include "Korvelo/SettingsWindow/PageRow.h"
#include "Korvelo/SettingsWindow/ResultRow.h"
#include "Korvelo/SettingsWindow/SettingMark.h"
#include "Korvelo/SettingsWindow/SettingsSearchResults.h"
#include "Korvelo/SettingsWindow/SettingsSidebar.h"
#include "Korvelo/Shell/OpenAtLoginToggle.h"
#include "KorveloCore/Photos/ColorClasses.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"
#include "tests/support/Named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Every key the settings window's pages of this window and their resets speak of.
QStringList everyKey()
{
    // These keys are named outright so that they are covered whether or not a page's reset lists
    // them.
    QStringList keys = {SettingsPages::paneKey, "newLook", "colorClassNames", "colorClassColors", "editorApp"};
    // A page without a reset has no key list and adds nothing.
    for (SettingsPage page : SettingsPages::allCases())
        keys.append(SettingsPages::resetKeys(page).value_or(QStringList()));
    // The lists may overlap, since one setting can stand on two pages, as the card choice does on
    // Most Used and Launching.
    keys.removeDuplicates();
    return keys;
}

class PreferencesViewTest : public testing::Test
{
protected:
    void open()
    {
        PreferencesView::Services services;
        // Only the alert's message is kept. `answer` is read when the question is asked, so a test
        // can change it between clicks.
        services.runAlert = [this](const Alert &alert) {
            alerts.append(alert.message);
            return answer;
        };
        services.sendCommand = [this](const QString &command) { commands.append(command); };
        services.makeLoginToggle = [] { return new OpenAtLoginToggle; };
        view = std::make_unique<PreferencesView>(services);
        // A known size gives the scrolling tests a defined starting point.
        view->resize(920, 620);
        view->show();
    }

    // Sends real key presses, so the search runs as it does for a user. Clearing first lets a
    // second call replace the earlier text instead of adding to it.
    void type(const QString &text)
    {
        QLineEdit *field = view->sidebar()->searchField();
        field->clear();
        QTest::keyClicks(field, text);
    }

    // Looks in the page shown at the time of the call. After a switch to another page the control
    // has to be looked up again, as a pointer from before may belong to a page that is gone.
    QComboBox *picker(const QString &name) { return named<QComboBox>(view->pageContent(), name); }
    QCheckBox *toggle(const QString &name) { return named<QCheckBox>(view->pageContent(), name); }

    std::unique_ptr<PreferencesView> view;
    QStringList alerts;
    QStringList commands;
    // 0 confirms a reset, 1 cancels it.
    int answer = 0;
};

} // namespace

TEST_F(PreferencesViewTest, ZoomListsFourSettingsAndDimsEveryOtherPage)
{
    open();
    type("zoom");
    ASSERT_TRUE(view->showsResults());
    EXPECT_EQ(view->results()->heading(), "4 settings match “zoom”");
    QStringList titles;
    for (ResultRow *row : view->results()->rows())
        titles.append(row->entry().title);
    EXPECT_EQ(titles, QStringList({"Mouse scroll wheel: zoom or next photo",
                                   "Double-click the Preview to go back to the contact sheet",
                                   "Text size in the metadata fields", "Smart zoom (Z key)"}));
    EXPECT_EQ(view->results()->rows().at(0)->placeLine(), "Preview  ·  Photo Mechanic®: Preview");
    for (SettingsPage page : SettingsPages::allCases()) {
        // The four matches lie on these two pages, so their rows stay lit and the others dim.
        const bool lit = page == SettingsPage::iptc || page == SettingsPage::preview;
        EXPECT_EQ(view->sidebar()->row(page)->isDimmed(), !lit) << SettingsPages::title(page).toStdString();
        EXPECT_FALSE(view->sidebar()->row(page)->isSelected()) << "no row is selected while searching";
    }
}

TEST_F(PreferencesViewTest, GpsGivesTheNoMatchTexts)
{
    open();
    type("GPS");
    // The heading repeats the text as typed, while the caption below writes the topic its own way,
    // "Gps".
    EXPECT_EQ(view->results()->heading(), "No settings match “GPS”");
    EXPECT_TRUE(view->results()->rows().isEmpty());
    EXPECT_EQ(view->results()->captions(),
              QStringList({"Photo Mechanic®'s Gps has no setting of its own here; the nearest are in IPTC/XMP.",
                           "Try another word: “rating”, “editor”, “NAS”, “labels”, “shortcuts”."}));
    // The caption points to IPTC/XMP, but a hint is not a match, so that page's row is dimmed like
    // the rest.
    for (SettingsPage page : SettingsPages::allCases())
        EXPECT_TRUE(view->sidebar()->row(page)->isDimmed());
}

// Blank text is a state between searching and not searching: there is text to clear, so the clear
// button shows and no row is selected, yet there is no word to look for, so the page stays and
// nothing dims.
TEST_F(PreferencesViewTest, OnlySpacesShowThePageUndimmedWithTheClearButton)
{
    open();
    type("   ");
    EXPECT_FALSE(view->showsResults());
    EXPECT_TRUE(view->sidebar()->clearButton()->isVisible());
    for (SettingsPage page : SettingsPages::allCases()) {
        EXPECT_FALSE(view->sidebar()->row(page)->isDimmed());
        EXPECT_FALSE(view->sidebar()->row(page)->isSelected());
    }
}

TEST_F(PreferencesViewTest, ClearingOrClickingAPageEndsTheSearch)
{
    open();
    type("trash");
    view->sidebar()->clearButton()->click();
    EXPECT_EQ(view->search(), "");
    // Nothing was stored, so the window opened on General, and the search did not change that.
    EXPECT_EQ(view->currentPage(), SettingsPage::general) << "clearing keeps the page";
    EXPECT_TRUE(view->sidebar()->row(SettingsPage::general)->isSelected());

    type("trash");
    // This row is already the current page. The click must end the search even though no page
    // change follows from it.
    view->sidebar()->row(SettingsPage::general)->click();
    EXPECT_EQ(view->search(), "");
    EXPECT_FALSE(view->showsResults());
    view->sidebar()->row(SettingsPage::files)->click();
    // The page is remembered by its title, not by a number.
    EXPECT_EQ(Defaults::standard().stringValue(SettingsPages::paneKey), "Files");
}

TEST_F(PreferencesViewTest, AResultOnAnotherPageSwitchesScrollsAndMarksForTwoSeconds)
{
    open();
    type("space bar");
    ASSERT_EQ(view->results()->rows().size(), 1);
    // Attached before the click, so that signals sent during the click are seen as well as later
    // ones.
    QSignalSpy highlight(view.get(), &PreferencesView::highlightChanged);
    view->results()->rows().first()->click();

    EXPECT_EQ(view->currentPage(), SettingsPage::accessibility);
    EXPECT_EQ(view->search(), "");
    EXPECT_FALSE(view->showsResults());
    EXPECT_TRUE(view->sidebar()->row(SettingsPage::accessibility)->isSelected());
    // Page and search change within the click itself, but the mark is set later, from the event
    // loop.
    EXPECT_EQ(view->highlight(), std::nullopt);

    // Drops anything the click sent, leaving the spy to the signal that sets the mark.
    highlight.clear();
    ASSERT_TRUE(highlight.wait(1000));
    EXPECT_EQ(view->highlight(), "spaceTags");
    ASSERT_TRUE(view->mark()->target());
    EXPECT_EQ(view->mark()->target()->accessibleName(), "Space bar tags and untags photos, as T does");
    // The strength changes gradually, so it is polled until it arrives instead of being read once.
    QTRY_COMPARE(view->mark()->strength(), SettingMark::fullStrength);

    // The second signal comes when the mark's time is up; the extra second allows for a slow
    // machine.
    ASSERT_TRUE(highlight.wait(PreferencesView::markMs + 1000));
    EXPECT_EQ(view->highlight(), std::nullopt);
    // The highlight is cleared first and the mark fades out after it, so this needs polling too.
    QTRY_COMPARE(view->mark()->strength(), 0.0);
}

TEST_F(PreferencesViewTest, AJumpCentresASettingLowOnALongPage)
{
    Defaults::standard().setValue(SettingsPages::paneKey, "Most Used");
    open();
    // A lower window leaves less of the long page visible, so that the jump has to scroll.
    view->resize(920, 560);
    type("airdrop");
    view->results()->rows().first()->click();
    // The spy can be attached after the click because the highlight is set later, from the event
    // loop.
    QSignalSpy highlight(view.get(), &PreferencesView::highlightChanged);
    ASSERT_TRUE(highlight.wait(1000));
    QWidget *target = view->mark()->target();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->accessibleName(), "Share size");
    QScrollArea *scroll = view->pageScroll();
    // Either the page has scrolled or it fits whole, in which case the scroll bar's maximum is 0
    // and there is nowhere to go.
    QTRY_VERIFY(scroll->verticalScrollBar()->value() > 0 || scroll->verticalScrollBar()->maximum() == 0);
    // Mapping into the viewport takes the scroll position into account. The middle of the setting
    // has to be visible, wherever in the viewport it lies.
    const QRect shown(target->mapTo(scroll->viewport(), QPoint(0, 0)), target->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown.center()));
}

TEST_F(PreferencesViewTest, RememberedPageAndBadRememberedValues)
{
    // A number can't name a page, so the window falls back to General without overwriting what is
    // stored.
    Defaults::standard().setValue(SettingsPages::paneKey, qint64(3));
    open();
    EXPECT_EQ(view->currentPage(), SettingsPage::general);
    EXPECT_EQ(Defaults::standard().integerValue(SettingsPages::paneKey), 3) << "kept until the page changes";
    // Written past the window while it is open: page, selected row and reset button follow without
    // a click.
    Defaults::standard().setValue(SettingsPages::paneKey, "Caching");
    EXPECT_EQ(view->currentPage(), SettingsPage::caching);
    EXPECT_TRUE(view->sidebar()->row(SettingsPage::caching)->isSelected());
    EXPECT_EQ(view->resetButton()->text(), "Reset Caching…");

    type("zoom");
    Defaults::standard().setValue(SettingsPages::paneKey, "Files");
    EXPECT_TRUE(view->showsResults()) << "a search stays in place of the page";
}

TEST_F(PreferencesViewTest, OpeningAndClosingStoresNothing)
{
    open();
    // The window is destroyed before the check, so anything written on closing would be noticed
    // too.
    view.reset();
    for (const QString &key : everyKey())
        EXPECT_FALSE(Defaults::standard().contains(key)) << key.toStdString();
}

TEST_F(PreferencesViewTest, FreshSettingsShowTheDefaults)
{
    open();
    // Goes through the sidebar like a user, which stores the page's title; that is why the check
    // at the end leaves out the pane key.
    auto visit = [this](SettingsPage page) { view->sidebar()->row(page)->click(); };

    EXPECT_EQ(picker("On startup")->currentText(), "Restore Contact Sheets from last session");
    EXPECT_TRUE(toggle("Synchronize Color Class with IPTC/XMP Label")->isChecked());
    for (int index = 0; index < 8; ++index)
        EXPECT_EQ(view->colorClassEditor()->nameField(index)->text(), ColorClasses::pm6Qel().names().at(index));
    // One colour choice for each class, by index: without stored colours, class n uses choice n.
    EXPECT_EQ(view->classColors, QList<int>({0, 1, 2, 3, 4, 5, 6, 7}));

    visit(SettingsPage::mostUsed);
    EXPECT_TRUE(named<QRadioButton>(view->pageContent(), "Star ratings: 1-5 (0 clears)")->isChecked());
    EXPECT_EQ(picker("When a card is inserted")->currentText(), "Open Ingest");
    EXPECT_EQ(picker("Open new folders")->currentText(), "Ask each time");
    EXPECT_EQ(picker("Default sorting")->currentText(), "Capture Time");
    EXPECT_EQ(picker("Default sorting")->count(), 7);
    for (const char *name : {"Rating", "Colour class", "Tag"})
        EXPECT_FALSE(toggle(name)->isChecked()) << name;
    EXPECT_EQ(picker("Share size")->currentText(), "For phones (3000 px)");
    EXPECT_EQ(picker("Share quality")->currentText(), "High (90%)");
    EXPECT_TRUE(toggle("Show Home (the tiles) when Korvelo opens")->isChecked());
    EXPECT_TRUE(toggle("New look: shading, glass Home tiles and the project view")->isChecked());

    visit(SettingsPage::files);
    EXPECT_EQ(picker("Double-click in Navigator or Favorites")->currentText(), "Opens in new Contact Sheet");
    EXPECT_TRUE(toggle("Show File Manager tag colours in the Navigator and Favorites")->isChecked());
    EXPECT_FALSE(toggle("Keep spaces in renamed file names (Ingest's Rename as)")->isChecked());
    EXPECT_FALSE(toggle("Never warn when deleting photos")->isChecked());
    EXPECT_TRUE(toggle("Play move to Trash sound")->isChecked());

    visit(SettingsPage::launching);
    EXPECT_EQ(picker("Edit photos in")->currentText(), "The File Manager's choice for each file");
    EXPECT_FALSE(toggle("Don't ask before opening more than 5 photos")->isChecked());
    EXPECT_EQ(picker("When a card is inserted")->currentText(), "Open Ingest");

    visit(SettingsPage::accessibility);
    EXPECT_TRUE(named<QRadioButton>(view->pageContent(), "0-5 sets Rating")->isChecked());
    EXPECT_FALSE(toggle("Space bar tags and untags photos, as T does")->isChecked());

    visit(SettingsPage::korvelo);
    EXPECT_TRUE(toggle("Prepare stacks while ingesting")->isChecked());
    EXPECT_TRUE(toggle("Find faces and words in photos after a project ingest")->isChecked());

    // The pages have shown their defaults by now. Showing a default must not store it, or the
    // setting would count as chosen by the user.
    view.reset();
    for (const QString &key : everyKey()) {
        if (key != SettingsPages::paneKey)
            EXPECT_FALSE(Defaults::standard().contains(key)) << key.toStdString();
    }
}

TEST_F(PreferencesViewTest, WrongTypesShowTheDefaultAndChoicesStoreTypedValues)
{
    Defaults &settings = Defaults::standard();
    // Four stored values that don't suit their controls. "no" is text rather than a Boolean and
    // true is no startup choice, so both give way to the default; the whole number 1 is accepted
    // as 1.0, which is 100%.
    settings.setValue("trashSound", "no");
    settings.setValue("shareQuality", qint64(1));
    settings.setValue("defaultSort", "Face Size");
    settings.setValue("startupOperation", true);
    settings.setValue(SettingsPages::paneKey, "Most Used");
    open();
    EXPECT_EQ(picker("Share quality")->currentText(), "Best (100%)") << "a whole number is a number";
    EXPECT_EQ(picker("Default sorting")->currentIndex(), -1) << "a sort this picker does not offer";
    // Chosen as the arrow keys or a screen reader choose: the state changes, nothing is clicked.
    picker("Default sorting")->setCurrentIndex(2);
    EXPECT_EQ(settings.stringValue("defaultSort"), "Filename");
    // Colour classes come first because star ratings are checked by default: setChecked(true) on a
    // button already checked changes nothing and would store nothing.
    for (const auto &[choice, colourClasses] : {std::pair{"Colour classes: 1-8 (0 clears)", true},
                                                 std::pair{"Star ratings: 1-5 (0 clears)", false}}) {
        named<QRadioButton>(view->pageContent(), QString::fromUtf8(choice))->setChecked(true);
        EXPECT_EQ(settings.boolValue("singleKeyColorClass"), colourClasses) << choice;
    }

    view->sidebar()->row(SettingsPage::files)->click();
    EXPECT_TRUE(toggle("Play move to Trash sound")->isChecked()) << "not a Boolean: the default shows";
    // The box shows its default, checked, so one click turns it off and replaces the stored text
    // with a real Boolean.
    toggle("Play move to Trash sound")->click();
    EXPECT_EQ(settings.boolValue("trashSound"), false);

    view->sidebar()->row(SettingsPage::general)->click();
    EXPECT_EQ(picker("On startup")->currentText(), "Restore Contact Sheets from last session");
}

TEST_F(PreferencesViewTest, TheCardChoiceFollowsTheEarlierSettingAndStaysInStep)
{
    Defaults &settings = Defaults::standard();
    // The earlier setting on its own: with cardMountAction missing, false here is shown as "Do
    // nothing", not as the usual "Open Ingest".
    settings.setValue("ingestOnCardMount", false);
    settings.setValue(SettingsPages::paneKey, "Launching");
    open();
    EXPECT_EQ(picker("When a card is inserted")->currentText(), "Do nothing");
    // Showing the choice derived from the earlier setting doesn't store it under the new key.
    EXPECT_FALSE(settings.contains("cardMountAction"));
    picker("When a card is inserted")->setCurrentIndex(1);
    EXPECT_EQ(settings.stringValue("cardMountAction"), "contactSheet");
    // The same setting stands on this page too and has to show the choice just made on Launching.
    view->sidebar()->row(SettingsPage::mostUsed)->click();
    EXPECT_EQ(picker("When a card is inserted")->currentText(), "Open its contact sheet");
    view->reset(SettingsPage::mostUsed);
    // The reset removes cardMountAction but not the earlier setting, so the picker derives "Do
    // nothing" from that again.
    EXPECT_EQ(picker("When a card is inserted")->currentText(), "Do nothing") << "a removed key shows its default";
}

namespace {


// Joins the window fixture with a page as parameter, so the test below runs once for each page and
// open() stays available.
class PageReset : public PreferencesViewTest, public testing::WithParamInterface<SettingsPage>
{
};

} // namespace

TEST_P(PageReset, RemovesExactlyItsPagesKeys)
{
    const SettingsPage page = GetParam();
    Defaults &settings = Defaults::standard();
    const QStringList all = everyKey();
    // Filling in all keys makes both errors visible: a reset that leaves one of its own and a
    // reset that takes another page's. The pane key needs a real title, since it decides which
    // page open() shows.
    for (const QString &key : all)
        settings.setValue(key, key == SettingsPages::paneKey ? QVariant(SettingsPages::title(page)) : QVariant("x"));
    open();
    const std::optional<QStringList> keys = SettingsPages::resetKeys(page);
    // For a page without a key list, the missing button is the whole test.
    if (!keys) {
        EXPECT_EQ(view->resetButton(), nullptr) << "no reset offered";
        return;
    }
    ASSERT_TRUE(view->resetButton());
    EXPECT_EQ(view->resetButton()->text(), "Reset " + SettingsPages::title(page) + "…");

    answer = 1; // Cancel
    view->resetButton()->click();
    EXPECT_EQ(alerts, QStringList({"Reset " + SettingsPages::title(page) + "?"}));
    for (const QString &key : all)
        EXPECT_TRUE(settings.contains(key)) << "cancelled: " << key.toStdString();

    answer = 0;
    view->resetButton()->click();
    // A key must be present exactly when the page's list doesn't contain it.
    for (const QString &key : all)
        EXPECT_EQ(settings.contains(key), !keys->contains(key)) << key.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryPage, PageReset, testing::ValuesIn(SettingsPages::allCases()),
                         [](const testing::TestParamInfo<SettingsPage> &info) {
                             QString name = SettingsPages::title(info.param);
                             // Names of parameterized tests may hold only ASCII letters, digits
                             // and underscores, so "Most Used" becomes "MostUsed". They must also
                             // be unique: two titles that differ only in the removed characters
                             // would clash.
                             name.remove(QRegularExpression("[^A-Za-z]"));
                             return name.toStdString();
                         });

TEST_F(PreferencesViewTest, GeneralResetPutsTheStandardClassesInForce)
{
    Defaults &settings = Defaults::standard();
    settings.setValue("colorClassNames", QStringList({"A", "B", "C", "D", "E", "F", "G", "H"}));
    // Only two of eight colours are stored. 3B3B3B is choice 7, so the first two classes give 7
    // and 7, and the third, having no stored colour, falls back to its own choice 2.
    settings.setValue("colorClassColors", QStringList({"3B3B3B", "3B3B3B"}));
    settings.setValue("syncColorClassLabel", false);
    // Brings the stored names and colours into force before the window is built, so the reset has
    // something to undo beyond the stored keys.
    ColorClasses::setCurrent(ColorClasses::fromSettings());
    ColorClassSwatches::setSwatches(ColorClassSwatches::loadSwatches());
    open();
    EXPECT_EQ(view->classColors.mid(0, 3), QList<int>({7, 7, 2}));
    int redraws = 0;
    QObject context;
    Notifications::center().observe(ColorClassSwatches::changed, &context, [&redraws](const Notification &) { ++redraws; });

    view->reset(SettingsPage::general);
    EXPECT_EQ(ColorClasses::current(), ColorClasses::pm6Qel());
    EXPECT_EQ(view->classNames, ColorClasses::pm6Qel().names());
    EXPECT_EQ(view->classColors, QList<int>({0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(ColorClassSwatches::hex(ColorClassSwatches::swatches().at(0)), "FF483E");
    EXPECT_EQ(view->colorClassEditor()->nameField(0)->text(), "Red");
    // One reset puts back all the swatches but announces the change once, so listeners redraw a
    // single time.
    EXPECT_EQ(redraws, 1);
}

TEST_F(PreferencesViewTest, PickingAColourRenamesOnlyColourNames)
{
    // Covers the kinds of name that matter: a colour's name in another case, a name of the user's
    // own, and one of blanks only.
    Defaults::standard().setValue("colorClassNames",
                                  QStringList({"red", "Keepers", "  ", "Best", "Purple", "Cyan", "Brown", "Trash"}));
    ColorClasses::setCurrent(ColorClasses::fromSettings());
    open();
    ColorClassEditor *editor = view->colorClassEditor();
    // The arguments are the class and the colour choice, both counted from zero. "red" is
    // recognised as a colour's name despite its case, so the class is renamed after its new
    // colour.
    editor->pick(0, 3);
    EXPECT_EQ(view->classNames.at(0), "Blue");
    EXPECT_EQ(editor->nameField(0)->text(), "Blue");
    editor->pick(1, 2);
    EXPECT_EQ(view->classNames.at(1), "Keepers");
    editor->pick(2, 2);
    EXPECT_EQ(view->classNames.at(2), "Green") << "only blanks: the colour names it";
    editor->pick(7, 1);
    EXPECT_EQ(view->classNames.at(7), "Trash");
    // "Keepers" kept its name but still took the new colour. Two classes may share one colour,
    // here choice 2.
    EXPECT_EQ(view->classColors.mid(0, 3), QList<int>({3, 2, 2}));
    EXPECT_FALSE(Defaults::standard().contains("colorClassColors")) << "nothing stored before Save";

    // The same choice made through the swatch's own menu, whose entries stand in the order of the
    // colour choices.
    editor->swatchButton(3)->menu()->actions().at(4)->trigger();
    EXPECT_EQ(view->classColors.at(3), 4);
}

TEST_F(PreferencesViewTest, LightroomNoteFollowsNamesAndSynchronisation)
{
    // Case and surrounding spaces don't matter: " purple " and "BLUE" count as colour names and
    // get no note. Keepers, Cyan, Brown and Trash do get one, which gives the pattern expected
    // below.
    Defaults::standard().setValue("colorClassNames",
                                  QStringList({" purple ", "BLUE", "Keepers", "Red", "Green", "Cyan", "Brown", "Trash"}));
    ColorClasses::setCurrent(ColorClasses::fromSettings());
    open();
    ColorClassEditor *editor = view->colorClassEditor();
    const QList<bool> expected = {false, false, true, false, false, true, true, true};
    for (int index = 0; index < 8; ++index)
        EXPECT_EQ(editor->notesWhite(index), expected.at(index)) << index;
    // Synchronisation is on by default, so this click turns it off, and the notes go for whatever
    // names are set.
    toggle("Synchronize Color Class with IPTC/XMP Label")->click();
    for (int index = 0; index < 8; ++index)
        EXPECT_FALSE(editor->notesWhite(index)) << index;
}

TEST_F(PreferencesViewTest, SynchronisationChangesTheClassesInForceAtOnce)
{
    open();
    ASSERT_TRUE(ColorClasses::current().syncLabel());
    // Unlike names and colours, which wait for Save, this box takes effect with the click.
    toggle("Synchronize Color Class with IPTC/XMP Label")->click();
    EXPECT_FALSE(ColorClasses::current().syncLabel()) << "labels stop now, not at the next launch";
    EXPECT_EQ(ColorClasses::current().names(), ColorClasses::pm6Qel().names());
    // Removing the key from outside the window is followed as well, and the default, on, is in
    // force again.
    Defaults::standard().remove("syncColorClassLabel");
    EXPECT_TRUE(ColorClasses::current().syncLabel());
}

TEST_F(PreferencesViewTest, SaveStoresEightNamesAndColourTexts)
{
    // This colour matches none of the choices. The editor shows the first choice for it, and Save
    // then writes that choice's colour in its place.
    Defaults::standard().setValue("colorClassColors", QStringList({"123456"}));
    ColorClassSwatches::setSwatches(ColorClassSwatches::loadSwatches());
    open();
    EXPECT_EQ(view->classColors.at(0), 0) << "a colour no choice has shows as Red";
    ColorClassEditor *editor = view->colorClassEditor();
    editor->nameField(1)->clear();
    // The trailing space is typed on purpose: it must survive both in the stored names and in the
    // classes in force.
    QTest::keyClicks(editor->nameField(1), "Keepers ");
    // The third class still has a colour's name, so picking choice 7 renames it to Grey.
    editor->pick(2, 7);
    editor->saveButton()->click();
    EXPECT_EQ(Defaults::standard().stringListValue("colorClassNames"),
              QStringList({"Red", "Keepers ", "Grey", "Blue", "Purple", "Cyan", "Brown", "Trash"}));
    // Save writes all eight colours, though one was stored before. The third and the last are
    // equal because both now use choice 7.
    EXPECT_EQ(Defaults::standard().stringListValue("colorClassColors"),
              QStringList({"FF483E", "FBF06A", "3B3B3B", "2E68F7", "FA68FB", "00FCFF", "955401", "3B3B3B"}));
    // name() counts classes from one while the editor counts from zero, so name(2) is the field at
    // index 1.
    EXPECT_EQ(ColorClasses::current().name(2), "Keepers ");
    EXPECT_EQ(ColorClassSwatches::hex(ColorClassSwatches::swatches().at(2)), "3B3B3B");

    // Fills the editor with the standard names without storing them, so the saved "Keepers " is
    // still in the settings.
    editor->pm6Button()->click();
    EXPECT_EQ(view->classNames, ColorClasses::pm6Qel().names());
    EXPECT_EQ(Defaults::standard().stringListValue("colorClassNames")->at(1), "Keepers ") << "not stored until Save";
}

TEST_F(PreferencesViewTest, ShortcutsPageOpensItsOwnWindowAndHasNoReset)
{
    Defaults::standard().setValue(SettingsPages::paneKey, "Keyboard Shortcuts");
    open();
    EXPECT_EQ(view->pageScroll(), nullptr);
    EXPECT_EQ(view->resetButton(), nullptr);
    EXPECT_TRUE(view->pageContent()->findChild<KeyboardShortcutsView *>()) << "the editor, embedded";
    named<QPushButton>(view->pageContent(), "Open in Its Own Window")->click();
    // The page opens no window itself; it sends this command through the service, which the
    // fixture records.
    EXPECT_EQ(commands, QStringList({"showShortcuts:"}));
}

TEST_F(PreferencesViewTest, OpenAtLoginStandsUnderOnStartupAndIsFound)
{
    // Starting on Files means the result's click has to change the page before the setting can be
    // marked.
    Defaults::standard().setValue(SettingsPages::paneKey, "Files");
    open();
    type("login");
    ASSERT_EQ(view->results()->rows().size(), 1);
    view->results()->rows().first()->click();
    QSignalSpy highlight(view.get(), &PreferencesView::highlightChanged);
    ASSERT_TRUE(highlight.wait(1000));
    ASSERT_TRUE(view->mark()->target());
    // The marked widget is identified by its type, that of the toggle which open() supplies
    // through makeLoginToggle.
    EXPECT_TRUE(qobject_cast<OpenAtLoginToggle *>(view->mark()->target()));
}
