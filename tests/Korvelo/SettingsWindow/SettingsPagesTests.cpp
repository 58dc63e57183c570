// The Contact Sheet, IPTC/XMP and Preview pages, driven in the real settings window.
#include "Korvelo/SettingsWindow/PreferencesView.h"

#include "Korvelo/Common/Snapshots/SnapshotMenu.h"
#include "Korvelo/Common/Snapshots/Snapshots.h"
#include "Korvelo/Common/Controls/VariablesMenu.h"
#include "Korvelo/SettingsWindow/ContactSheetPage.h"
#include "Korvelo/SettingsWindow/IptcPage.h"
#include "Korvelo/SettingsWindow/PreviewPage.h"
#include "Korvelo/SettingsWindow/SettingMark.h"
#include "Korvelo/SettingsWindow/SettingsEntry.h"
#include "Korvelo/SettingsWindow/ZoomPriorityList.h"
#include "KorveloCore/Metadata/Templates/CodeReplacements.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"
#include "tests/support/Named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Drives a real PreferencesView whose outside services are replaced by recorders held in this
// fixture. A test usually stores any starting values, calls open(), acts on the widgets, then
// reads Defaults::standard() back. Those defaults are shared by the whole process, so values a
// page should start from must be set before open(), and TearDown() has to clear them again.
class SettingsPagesTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // The window goes first, so no live page is left to react to the keys being removed or to
        // store something after them.
        view.reset();
        // Cases run one process each under ctest; this keeps a filtered run in one process
        // as clean.
        QStringList keys = {SettingsPages::paneKey, "infoViewName", Snapshots::key(Snapshots::Kind::InfoText)};
        // The optional from resetKeys() is dereferenced unchecked, so a page added to this list
        // must have reset keys. A key that a test writes outside those sets has to be added to the
        // list above by hand.
        for (SettingsPage page : {SettingsPage::contactSheet, SettingsPage::iptc, SettingsPage::preview})
            keys.append(*SettingsPages::resetKeys(page));
        for (const QString &key : keys)
            Defaults::standard().remove(key);
    }

    // Builds a new window on the given page and returns that page's widget as its concrete type.
    // The window owns the widget, so the pointer dies with view.reset() or the next open() and
    // must be fetched again.
    template <typename Page>
    Page *open(SettingsPage page)
    {
        // The window takes its starting page from this stored title, so it has to be written
        // before the view is constructed.
        Defaults::standard().setValue(SettingsPages::paneKey, SettingsPages::title(page));
        PreferencesView::Services services;
        // The stubs capture the fixture rather than copies of its values, so a test can change
        // `answer` between two clicks and the next alert returns the new one.
        services.runAlert = [this](const Alert &alert) {
            alerts.append(alert.message);
            return answer;
        };
        services.sendCommand = [this](const QString &command) { commands.append(command); };
        services.sidecarEditsAvailable = [this] { return converterInstalled; };
        // The assignment would build the new window before destroying the old one. Tests that open
        // twice therefore call view.reset() first, so two windows never coexist.
        view = std::make_unique<PreferencesView>(services);
        view->resize(920, 620);
        view->show();
        auto *shown = qobject_cast<Page *>(view->pageContent());
        EXPECT_TRUE(shown);
        return shown;
    }

    // Counts the posts of `name` while the test runs.
    int *count(const QString &name)
    {
        // Ownership is shared between the callback and the `counters` list, so the raw pointer
        // handed back stays valid for the whole test. Counting starts at the call, and tests call
        // it after open() to leave out anything posted while the page was being built.
        auto counter = std::make_shared<int>(0);
        Notifications::center().observe(name, &observer, [counter](const Notification &) { ++*counter; });
        counters.append(counter);
        return counter.get();
    }

    // Searches only the page now showing, so a view must be open.
    QCheckBox *toggle(const QString &name) { return named<QCheckBox>(view->pageContent(), name); }

    std::unique_ptr<PreferencesView> view;
    QObject observer;
    QList<std::shared_ptr<int>> counters;
    // Messages of the alerts raised so far, in order; a test that wants to prove no alert appeared
    // clears the list first.
    QStringList alerts;
    QStringList commands;
    // Index of the button the stubbed alert reports as pressed. For the caption alert, 0 allows
    // and 1 cancels.
    int answer = 0;
    // Set it before open() when a test needs the converter present, so that the page is built with
    // that answer.
    bool converterInstalled = false;
};

} // namespace

TEST_F(SettingsPagesTest, EverySearchAnchorStandsOnItsPageEveryControlIsNamedAndNothingIsStoredUnasked)
{
    for (SettingsPage page : {SettingsPage::contactSheet, SettingsPage::iptc, SettingsPage::preview}) {
        const std::string title = SettingsPages::title(page).toStdString();
        Defaults::standard().setValue(SettingsPages::paneKey, SettingsPages::title(page));
        // QWidget is enough here because the checks below work on any page, and the cast then
        // succeeds for all three.
        open<QWidget>(page);
        for (const SettingsEntry &entry : SettingsEntry::all())
            if (entry.page == page)
                EXPECT_TRUE(SettingMark::find(view->pageContent(), entry.anchor)) << title << " " << entry.anchor.toStdString();
        for (QWidget *control : view->pageContent()->findChildren<QWidget *>()) {
            // Lists the interactive base classes, so subclasses such as check boxes, tool buttons
            // and spin boxes are covered without being named. Labels and plain containers are left
            // out because they take no input.
            const bool isControl = qobject_cast<QAbstractButton *>(control) || qobject_cast<QComboBox *>(control)
                                   || qobject_cast<QAbstractSpinBox *>(control) || qobject_cast<QPlainTextEdit *>(control)
                                   || qobject_cast<QAbstractSlider *>(control) || qobject_cast<QLineEdit *>(control);
            // A spin box's own field speaks through the spin box.
            const bool inner = qobject_cast<QAbstractSpinBox *>(control->parentWidget());
            // isVisibleTo() asks whether the control would show if the page did, so controls a
            // page hides on purpose, such as the Remove button with no word list chosen, are
            // skipped.
            if (isControl && !inner && control->isVisibleTo(view->pageContent()))
                EXPECT_FALSE(control->accessibleName().isEmpty()) << title << " " << control->metaObject()->className();
        }
        // Closing comes before the key check, so a value stored while the window shuts down would
        // be caught too.
        view.reset();
        const auto keys = SettingsPages::resetKeys(page);
        for (const QString &key : *keys)
            EXPECT_FALSE(Defaults::standard().contains(key)) << title << " stored " << key.toStdString() << " unasked";
    }
}

// ---- Contact Sheet --------------------------------------------------------------------------

TEST_F(SettingsPagesTest, SaveLabelsStoresTheFirstThreeNonEmptyLinesAndTellsTheSheet)
{
    auto *page = open<ContactSheetPage>(SettingsPage::contactSheet);
    EXPECT_EQ(page->labelEditor()->toPlainText(), "{mnn3} {day} {year4} {time} S#:{snum:-3,3}");
    int *posts = count(QStringLiteral("KorveloThumbnailLabelsChanged"));
    // Six lines: two with text, split by an empty one, then a line of three spaces, then two more
    // with text. This tests both what counts as empty and where the limit of three falls.
    const QString typed = "{filename}\n\n{day}\n   \n{iptc:caption}\n{time}";
    page->labelEditor()->setPlainText(typed);
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);

    // The truly empty second line is dropped, but the line of spaces counts as non-empty and takes
    // the third place untrimmed. The caption and time lines come fourth and fifth, so they are not
    // stored.
    EXPECT_EQ(Defaults::standard().stringListValue("thumbnailLabels"), QStringList({"{filename}", "{day}", "   "}));
    EXPECT_EQ(*posts, 1);
    EXPECT_EQ(page->labelEditor()->toPlainText(), typed) << "the editor keeps the text as typed";

    page->labelEditor()->clear();
    page->saveLabels();
    EXPECT_EQ(Defaults::standard().stringListValue("thumbnailLabels"), QStringList()) << "an empty list, not the default";
}

// The separator depends on how the text ends: nothing is added to an empty text or after a space
// or line break, and one space is added after anything else.
TEST_F(SettingsPagesTest, AVariableGoesAtTheEndWithOneSpaceWhereNeeded)
{
    auto *page = open<ContactSheetPage>(SettingsPage::contactSheet);
    struct Case
    {
        QString before;
        QString after;
    };
    const QList<Case> cases = {{"", "{time}"}, {"{day}", "{day} {time}"}, {"{day} ", "{day} {time}"},
                               {"{day}\n", "{day}\n{time}"}};
    for (const Case &row : cases) {
        page->labelEditor()->setPlainText(row.before);
        page->insertVariable("{time}");
        // The view's `labels` holds the unsaved text and follows the editor at once, while the
        // stored list changes only on saving.
        EXPECT_EQ(view->labels, row.after) << qPrintable(row.before);
    }
    EXPECT_FALSE(Defaults::standard().contains("thumbnailLabels")) << "inserting stores nothing";

    // The menu's own choice arrives the same way.
    page->labelEditor()->setPlainText("{day}");
    // Takes the first entry of the first submenu instead of a fixed name, so the test survives a
    // reordered menu. It does rely on an entry's text being exactly what gets inserted.
    QAction *first = page->variablesMenu()->menu()->actions().first()->menu()->actions().first();
    first->trigger();
    EXPECT_EQ(view->labels, "{day} " + first->text());
}

TEST_F(SettingsPagesTest, LabelsStartFromTheStoredListAndTheResetBringsBackTheDefaultLine)
{
    Defaults::standard().setValue("thumbnailLabels", QStringList({"{filename}", "{day}"}));
    auto *page = open<ContactSheetPage>(SettingsPage::contactSheet);
    EXPECT_EQ(page->labelEditor()->toPlainText(), "{filename}\n{day}");
    int *posts = count(QStringLiteral("KorveloThumbnailLabelsChanged"));

    // This is the window's own reset of a page's settings, not view.reset(), which destroys the
    // window. The page survives it, so the same pointer is used below to see the editor refreshed
    // in place.
    view->reset(SettingsPage::contactSheet);
    EXPECT_FALSE(Defaults::standard().contains("thumbnailLabels"));
    EXPECT_EQ(page->labelEditor()->toPlainText(), "{mnn3} {day} {year4} {time} S#:{snum:-3,3}");
    EXPECT_EQ(*posts, 1);

    view.reset();
    // A number where a list of texts belongs, stored while no window is open so that the next page
    // has to read it at start.
    Defaults::standard().setValue("thumbnailLabels", qint64(3));
    page = open<ContactSheetPage>(SettingsPage::contactSheet);
    EXPECT_EQ(page->labelEditor()->toPlainText(), "{mnn3} {day} {year4} {time} S#:{snum:-3,3}")
        << "anything but a list of texts gives the default line";
}

// ---- IPTC/XMP -------------------------------------------------------------------------------

TEST_F(SettingsPagesTest, TheCodeCharacterItemsShowAWorkedExampleAndPutTheCharacterInForce)
{
    auto *page = open<IptcPage>(SettingsPage::iptc);
    QComboBox *picker = page->codeCharacterPicker();
    ASSERT_EQ(picker->count(), 9);
    EXPECT_EQ(picker->itemText(0), "=   (=h23=)");
    EXPECT_EQ(picker->currentText(), "=   (=h23=)");
    // findText() gives -1 when the item is absent. The assertion stops the test there, because
    // setting index -1 would merely clear the selection and confuse the later checks.
    const int hash = picker->findText("#   (#h23#)");
    ASSERT_GE(hash, 0);
    picker->setCurrentIndex(hash); // as the arrow keys or a screen reader choose
    EXPECT_EQ(Defaults::standard().stringValue("codeReplacementDelimiter"), "#");
    // Checks the shared object as well as the stored value, since the new character has to work at
    // once and not only after the setting is next read.
    EXPECT_EQ(CodeReplacements::shared().delimiter(), "#");

    QTest::mouseClick(named<QPushButton>(page, "Open in Its Own Window"), Qt::LeftButton);
    EXPECT_EQ(commands, QStringList({"setCodes:"}));
}

TEST_F(SettingsPagesTest, CaptionsInSignedPhotosAreStoredOnlyAfterAllowCaptions)
{
    auto *page = open<IptcPage>(SettingsPage::iptc);
    QCheckBox *box = page->captionSignedToggle();
    EXPECT_TRUE(page->captionSignedNote()->text().startsWith("Off:"));

    // The click first checks the box, then the alert is refused, so the page must put the box
    // back. The key has to stay absent, not become false.
    answer = 1; // Cancel
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(alerts, QStringList({"Write captions and stars into camera-signed photos?"}));
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(Defaults::standard().contains("captionSignedOriginals"));
    EXPECT_TRUE(page->captionSignedNote()->text().startsWith("Off:"));

    answer = 0; // Allow Captions
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(Defaults::standard().boolValue("captionSignedOriginals"), true);
    EXPECT_TRUE(page->captionSignedNote()->text().startsWith("On:"));
    EXPECT_FALSE(page->captionSignedNote()->styleSheet().isEmpty()) << "the warning shows in orange";

    // By now the list holds the same question twice, from the refused and the accepted click, so
    // it is emptied before testing the silent path.
    alerts.clear();
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(alerts.isEmpty()) << "turning it off asks nothing";
    // Turning it off stores an explicit false and does not remove the key.
    EXPECT_EQ(Defaults::standard().boolValue("captionSignedOriginals"), false);
    EXPECT_TRUE(page->captionSignedNote()->styleSheet().isEmpty());
}

TEST_F(SettingsPagesTest, SuggestOffGreysItsOwnControlsOnlyAndTheStepperStaysWithinOneToSix)
{
    auto *page = open<IptcPage>(SettingsPage::iptc);
    QSpinBox *letters = page->lettersStepper();
    EXPECT_EQ(letters->text(), "After 2 letters");
    // The spin box clamps to its range before reporting, so 0 arrives as 1 and the 9 below as 6.
    // The label also switches to the singular at 1.
    letters->setValue(0);
    EXPECT_EQ(letters->text(), "After 1 letter");
    EXPECT_EQ(Defaults::standard().integerValue("fieldSuggestLetters"), 1);
    letters->setValue(9);
    EXPECT_EQ(Defaults::standard().integerValue("fieldSuggestLetters"), 6);

    // Suggestions are on by default, so a single click turns them off. The controls checked next
    // depend on them, while text size and the list button do not and must stay usable.
    QTest::mouseClick(toggle("Suggest as you type (shown under the field; Tab accepts it)"), Qt::LeftButton);
    EXPECT_EQ(Defaults::standard().boolValue("fieldSuggest"), false);
    EXPECT_FALSE(letters->isEnabled());
    EXPECT_FALSE(toggle("Include names from code replacement files")->isEnabled());
    EXPECT_FALSE(toggle("Show a list of matches, as Photo Mechanic® does (↑↓ to choose, Return or Tab to take one)")
                     ->isEnabled());
    EXPECT_FALSE(named<QPushButton>(page, "Choose word list")->isEnabled());
    EXPECT_TRUE(named<QComboBox>(page, "Text size in the metadata fields")->isEnabled());
    EXPECT_TRUE(toggle("Show a list button on each field (saved and recent values)")->isEnabled());

    QComboBox *size = named<QComboBox>(page, "Text size in the metadata fields");
    size->setCurrentIndex(size->findText("Larger"));
    EXPECT_EQ(Defaults::standard().doubleValue("fieldTextSize"), 18.0);
}

TEST_F(SettingsPagesTest, TheWordListRowNamesTheFileAndSaysWhenItVanished)
{
    auto *page = open<IptcPage>(SettingsPage::iptc);
    EXPECT_EQ(page->wordListName()->text(), "none");
    // isHidden() reports whether the widget itself was hidden, so the answer does not depend on
    // the window being on screen.
    EXPECT_TRUE(page->removeWordListButton()->isHidden());

    QTemporaryDir folder;
    const QString path = folder.filePath("names.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Ana\nBea\n");
    file.close();
    // The chooser below captures this by reference. Emptying it later turns the same chooser into
    // a cancelled dialog, with no need to replace it.
    std::optional<QString> chosen = path;
    page->chooseWordList = [&chosen] { return chosen; };
    QTest::mouseClick(named<QPushButton>(page, "Choose word list"), Qt::LeftButton);
    EXPECT_EQ(Defaults::standard().stringValue("fieldSuggestFile"), path) << "the path, not a bookmark";
    EXPECT_EQ(page->wordListName()->text(), "names.txt");
    EXPECT_FALSE(page->removeWordListButton()->isHidden());

    chosen.reset();
    QTest::mouseClick(named<QPushButton>(page, "Choose word list"), Qt::LeftButton);
    EXPECT_EQ(Defaults::standard().stringValue("fieldSuggestFile"), path) << "cancelling changes nothing";

    ASSERT_TRUE(QFile::remove(path));
    // The page is rebuilt so that it looks for the file afresh. The replaced chooser went with the
    // old page, so only the Remove button is used from here on.
    view.reset();
    page = open<IptcPage>(SettingsPage::iptc);
    EXPECT_EQ(page->wordListName()->text(), "names.txt (not found)");
    QTest::mouseClick(page->removeWordListButton(), Qt::LeftButton);
    EXPECT_EQ(Defaults::standard().stringValue("fieldSuggestFile"), "");
    EXPECT_EQ(page->wordListName()->text(), "none");
}

// ---- Preview --------------------------------------------------------------------------------

TEST_F(SettingsPagesTest, TheWheelPickerFollowsTheOlderSwitchAndStoresOnlyTheNewKey)
{
    // With no previewWheelAction stored, the picker derives its choice from this older key, and
    // false gives "Does nothing".
    Defaults::standard().setValue("wheelZooms", false);
    auto *page = open<PreviewPage>(SettingsPage::preview);
    EXPECT_EQ(page->wheelPicker()->currentText(), "Does nothing");
    // Emits the signal a user's choice would send, because setCurrentIndex() does not emit
    // activated(). The emission alone does not move the picker's current item.
    page->wheelPicker()->activated(page->wheelPicker()->findData("zoom"));
    EXPECT_EQ(Defaults::standard().stringValue("previewWheelAction"), "zoom");
    EXPECT_EQ(Defaults::standard().boolValue("wheelZooms"), false) << "the older switch is left in place";

    page->wheelPicker()->activated(page->wheelPicker()->findData("next"));
    view->reset(SettingsPage::preview);
    // Had the reset removed only the new key, wheelZooms would still be false and the picker would
    // read "Does nothing" again. The zoom text shows that the older switch was cleared too.
    EXPECT_EQ(page->wheelPicker()->currentText(), "Zooms in and out");
}

TEST_F(SettingsPagesTest, EachPairToggleStoresAndPostsOnce)
{
    // Must come before open(): without the converter the second toggle is disabled and its click
    // would do nothing.
    converterInstalled = true;
    auto *page = open<PreviewPage>(SettingsPage::preview);
    int *posts = count(QStringLiteral("KorveloPreviewPairJPEGChanged"));
    const QList<std::pair<QCheckBox *, QString>> toggles = {{page->pairToggle(), "previewPairJPEG"},
                                                            {page->sidecarEditsToggle(), "sidecarEditsViaDNGConverter"}};
    // Both toggles post under the same notification name, so the counter is zeroed each round to
    // tie the single post to the box just clicked.
    for (const auto &[box, key] : toggles) {
        *posts = 0;
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(Defaults::standard().boolValue(key), true) << qPrintable(key);
        EXPECT_EQ(*posts, 1) << qPrintable(key);
    }
    EXPECT_TRUE(page->sidecarEditsNote()->text().startsWith("Uses Adobe DNG Converter"));
}

// The stored true must still show as checked on a disabled box, so the choice is not lost while
// the converter is absent.
TEST_F(SettingsPagesTest, WithoutTheConverterLightroomEditsStayAsStoredButCannotChange)
{
    Defaults::standard().setValue("sidecarEditsViaDNGConverter", true);
    auto *page = open<PreviewPage>(SettingsPage::preview);
    EXPECT_FALSE(page->sidecarEditsToggle()->isEnabled());
    EXPECT_TRUE(page->sidecarEditsToggle()->isChecked());
    // Said as it is on Linux: no folder to install the converter into would help.
    EXPECT_EQ(page->sidecarEditsNote()->text(), "Needs Adobe's free DNG Converter, which has no Linux version.");
}

TEST_F(SettingsPagesTest, InfoViewsSaveAndLoadTheTextAndAMissingOneChangesNothing)
{
    auto *page = open<PreviewPage>(SettingsPage::preview);
    int *posts = count(Snapshots::infoViewsChanged);
    // Unlike the contact sheet labels, this text is stored on each change with no save step.
    // Saving a view only gives the current text a name.
    page->infoEditor()->setPlainText("{filename}\n{iso}");
    EXPECT_EQ(Defaults::standard().stringValue("infoText"), "{filename}\n{iso}");
    page->saveInfoView("Short");
    EXPECT_EQ(Snapshots::loadText("Short", Snapshots::Kind::InfoText), "{filename}\n{iso}");
    EXPECT_EQ(Defaults::standard().stringValue("infoViewName"), "Short");

    page->infoEditor()->clear();
    EXPECT_EQ(Defaults::standard().stringValue("infoText"), "") << "empty is a valid text";
    page->loadInfoView("Short");
    EXPECT_EQ(page->infoEditor()->toPlainText(), "{filename}\n{iso}");
    // One save and one load account for both posts; editing the text adds none.
    EXPECT_EQ(*posts, 2);

    // Deletes the snapshot behind the page's back, so the load below asks for a name that no
    // longer exists. The count staying at 2 shows that neither the removal nor the failed load
    // posts.
    Snapshots::remove("Short", Snapshots::Kind::InfoText);
    page->infoEditor()->setPlainText("{time}");
    page->loadInfoView("Short");
    EXPECT_EQ(Defaults::standard().stringValue("infoText"), "{time}");
    EXPECT_EQ(*posts, 2);
}

// ---- Zoom priority list ---------------------------------------------------------------------

TEST_F(SettingsPagesTest, TheZoomListReadsAnyStoredTextAsTheThreeTargets)
{
    struct Case
    {
        std::optional<QString> stored;
        QStringList rows;
    };
    const QString last = "Where you last zoomed on that photo";
    const QString face = "A face (biggest first)";
    const QString middle = "The middle";
    // Known names keep their stored order, unknown or empty pieces are dropped, and missing
    // targets follow in the default order last, face, centre. So "centre" becomes centre, last,
    // face. Names are not trimmed: " face" matches nothing and gives the plain default.
    const QList<Case> cases = {{std::nullopt, {"1. " + last, "2. " + face, "3. " + middle}},
                               {"centre", {"1. " + middle, "2. " + last, "3. " + face}},
                               {"face,,bogus,last", {"1. " + face, "2. " + last, "3. " + middle}},
                               {" face", {"1. " + last, "2. " + face, "3. " + middle}}};
    for (const Case &row : cases) {
        // The key is not cleared between rounds, so the unset case has to stay first in the list.
        if (row.stored)
            Defaults::standard().setValue("zoomPriority", *row.stored);
        auto *page = open<PreviewPage>(SettingsPage::preview);
        EXPECT_EQ(page->zoomList()->rowTexts(), row.rows) << qPrintable(row.stored.value_or("unset"));
        view.reset();
    }
}

TEST_F(SettingsPagesTest, TheZoomListMovesOnlyWithSmartZoomOnAndWritesTheWholeOrder)
{
    // Reads as face, last, centre once the empty and unknown pieces are dropped and the missing
    // targets added. The stored text itself stays unrepaired until a move succeeds.
    Defaults::standard().setValue("zoomPriority", "face,,bogus");
    auto *page = open<PreviewPage>(SettingsPage::preview);
    ZoomPriorityList *list = page->zoomList();
    // The greyed look comes from an opacity effect separate from the enabled state, so both are
    // checked before and after smart zoom is switched on.
    auto *dimmed = qobject_cast<QGraphicsOpacityEffect *>(list->graphicsEffect());
    ASSERT_TRUE(dimmed);
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(dimmed->opacity(), 0.5);
    QTest::mouseClick(list->upButton(1), Qt::LeftButton);
    EXPECT_EQ(Defaults::standard().stringValue("zoomPriority"), "face,,bogus") << "greyed, the arrows do nothing";

    QTest::mouseClick(toggle("Smart zoom: Z goes to the first of these it finds"), Qt::LeftButton);
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(dimmed->opacity(), 1.0);
    EXPECT_FALSE(list->upButton(0)->isEnabled());
    EXPECT_FALSE(list->downButton(2)->isEnabled());
    // Moves row 1 above row 0, turning face, last, centre into last, face, centre. All three names
    // are written, which replaces the damaged text.
    QTest::mouseClick(list->upButton(1), Qt::LeftButton);
    EXPECT_EQ(Defaults::standard().stringValue("zoomPriority"), "last,face,centre") << "repaired on the first move";
    EXPECT_EQ(list->order(), QStringList({"last", "face", "centre"}));

    // Calls move() directly because the end buttons are disabled. Row 2 has nothing below it and
    // row 0 nothing above, so the method itself has to refuse both steps.
    list->move(2, +1);
    list->move(0, -1);
    EXPECT_EQ(Defaults::standard().stringValue("zoomPriority"), "last,face,centre") << "past either end: no change";
}
