/*
 * Checks the menu bar that MainMenu::build returns, both as a written table and by behaviour. For
 * the table, each menu is found by its path of titles, turned into one text line an action, and
 * compared as a single string with expected lines whose key sequences went through the same Qt
 * spelling. The remaining tests look at the bar as a whole, trigger an item to see what reaches
 * the callbacks given to the builder, and read the menus through Qt's accessibility interfaces.
 * Every test builds its own bar, so a state changed in one does not reach the next.
 */
#include "Korvelo/Shell/MainMenu.h"

#include "Korvelo/Common/Controls/CommandAction.h"
#include "Korvelo/Common/Controls/Unavailable.h"

#include <QAccessible>

#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One line an item: its title, key sequence, command and tag; "—" for a separator and the
// title with " ▸" for a submenu's holder.
QStringList rows(const QMenu &menu)
{
    // The list follows the menu's action order and takes in hidden actions too, so a moved,
    // missing or extra item changes the text.
    QStringList lines;
    for (const QAction *action : menu.actions()) {
        // Separators and submenu holders are sorted out first. Left to the last branch, a holder
        // would be written as a four-field row, and the table could not tell it from a choosable
        // item.
        if (action->isSeparator()) {
            lines.append(QStringLiteral("—"));
        } else if (action->menu()) {
            lines.append(action->text() + QStringLiteral(" ▸"));
        } else {
            // An action of another type gives a null cast and is written with "?" and -99. No row
            // of the table holds these, so a plain QAction put in the menu by mistake fails the
            // comparison and shows itself in the printed text.
            const auto *item = qobject_cast<const CommandAction *>(action);
            // The three strings go in at one pass, which leaves %4 as the marker for the tag.
            // Undo, for example, becomes "Undo|Ctrl+Z|undoChange|0". Only the action's primary key
            // sequence is written; further ones would go unseen.
            lines.append(QStringLiteral("%1|%2|%3|%4")
                             .arg(action->text(), action->shortcut().toString(QKeySequence::PortableText),
                                  item ? item->command() : QStringLiteral("?"))
                             .arg(item ? item->tag() : -99));
        }
    }
    return lines;
}

// The rows as written in the table, their key sequences in Qt's own spelling (which writes
// the modifiers in an order of its own), as one text that failures print readably.
std::string normalised(const QStringList &expected)
{
    QStringList lines;
    for (const QString &row : expected) {
        // Empty fields are kept by the split, so "|Ctrl+3|setClass|3", the item of the unnamed
        // class, still counts four fields, and so does an item without keys.
        QStringList fields = row.split(QLatin1Char('|'));
        // Only item rows have four fields. A separator or a submenu's holder has one and passes
        // through untouched. An empty key field parses to an empty sequence and is written as
        // empty again.
        if (fields.size() == 4)
            fields[1] = QKeySequence::fromString(fields[1], QKeySequence::PortableText).toString(QKeySequence::PortableText);
        lines.append(fields.join(QLatin1Char('|')));
    }
    return lines.join(QLatin1Char('\n')).toStdString();
}

// The submenu under a path of titles, from the bar's menu down.
const QMenu *submenu(const QMenuBar &bar, const QStringList &path)
{
    // The path needs at least one title, since the first is read without a check. With one title
    // the loop below does not run and the bar's own menu is returned.
    const QMenu *menu = MainMenu::menu(bar, path.first());
    for (const QString &title : path.mid(1)) {
        const QMenu *found = nullptr;
        // A title that is not found leaves the menu null, and the empty list then carries the null
        // through the remaining titles to the caller. With {"File", "Space Saver"}, the File
        // menu's actions are searched for a holder of that text. If two holders shared a title,
        // the later one would win.
        for (const QAction *action : menu ? menu->actions() : QList<QAction *>{})
            if (action->menu() && action->text() == title)
                found = action->menu();
        menu = found;
    }
    return menu;
}

// Class 3 has no name: the menus show what an unnamed class gets.
ColorClasses classesWithoutThird()
{
    // The position in the list gives the class number, from 1 for Red to 8 for Trash. The empty
    // third name comes out differently by menu: "Class 3" under Select by Color Class, an empty
    // title under Set Color Class of Photos, and "3 - " under View.
    return ColorClasses({QStringLiteral("Red"), QStringLiteral("Yellow"), QString(), QStringLiteral("Blue"),
                         QStringLiteral("Purple"), QStringLiteral("Cyan"), QStringLiteral("Brown"), QStringLiteral("Trash")},
                        true);
}

std::unique_ptr<QMenuBar> built()
{
    // The caller owns the bar that the builder returns, so it is wrapped at once. The two empty
    // places are the callbacks for a chosen item and for filling "Edit in"; the tests that use
    // this bar trigger no item and open no menu.
    return std::unique_ptr<QMenuBar>(MainMenu::build({classesWithoutThird(), {}, {}}));
}

// One row of the table: a menu, where to find it and what it has to hold.
struct MenuCase
{
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores only. That is why it reads "SpaceSaver" where the title has
    // a space.
    const char *name;
    // Titles from the bar down. The last one is also the title expected of the menu itself.
    QStringList path;
    // In the format of the function rows, with the modifiers in whatever order reads best;
    // normalised() puts them in Qt's.
    QStringList rows;
};

// The table is built on the first call and kept for the rest of the run, so the returned reference
// stays valid.
const QList<MenuCase> &menuCases()
{
    // Titles must match to the character: Email Support ends in the single ellipsis sign, the
    // other titles in three full stops. Tags carry the choice where items share a command. Their
    // special values differ by menu: selecting uses 6 for any rating and 9 for any class, while in
    // View "All" is 0 for ratings but -1 for color classes, where 0 already means None.
    static const QList<MenuCase> cases{
        {"Application", {"Korvelo"}, {
            "About Korvelo||showAbout|0", "—",
            "Check for Updates...||checkForUpdates|0", "—",
            "Settings...|Ctrl+,|showPreferences|0",
            "Keyboard Shortcuts...||showShortcuts|0", "—",
            "Hide Korvelo|Ctrl+H|hide|0",
            "Hide Others|Ctrl+Alt+H|hideOtherApplications|0", "—",
            "Quit Korvelo|Ctrl+Q|terminate|0"}},
        {"File", {"File"}, {
            "New Contact Sheet Tab|Ctrl+N|newTab|0",
            "Open Contact Sheet...|Ctrl+O|openFolder|0",
            "Close Contact Sheet Tab|Ctrl+W|closeTab|0",
            "Close Other Tabs|Alt+Shift+W|closeOtherTabs|0", "—",
            "New Project...|Ctrl+Shift+N|newProject|0",
            "New Wedding Project...||newWeddingProject|0",
            "Ingest...|Ctrl+G|openIngest|0",
            "Ingest From Selection...|Ctrl+Shift+G|ingestFromSelection|0",
            "Ingest Video...|Ctrl+Alt+G|openVideoIngest|0", "—",
            "Rename Photos...|Ctrl+M|renamePhotos|0",
            "Copy/Move Photos...|Ctrl+Y|copyMovePhotos|0",
            "Copy to Selects...|Ctrl+Shift+Y|copyToSelects|0",
            "Delete Photos...|Ctrl+Backspace|deletePhotos|0",
            "Save Photos As...|Ctrl+S|saveAs|0",
            "Space Saver ▸",
            "Send Photos via Email...|Ctrl+Shift+E|emailPhotos|0",
            "Share...||sharePhotos|0",
            "Share for Social Media...||shareForSocial|0",
            "FTP Photos As...|Ctrl+U|uploadPhotos|0",
            "Upload...|Ctrl+Alt+Shift+U|uploadPhotos|0",
            "Export...|Ctrl+Alt+Shift+X|exportPhotos|0", "—",
            "Page Setup...|Ctrl+Shift+P|pageSetup|0",
            "Print...|Ctrl+P|printPhotos|0"}},
        {"SpaceSaver", {"File", "Space Saver"}, {
            "Selected Photos...||spaceSaverSelected|0",
            "This Folder Only...||spaceSaverFolder|0",
            "This Folder and Subfolders...||spaceSaverFolderDeep|0", "—",
            "Space Saver Dropper...||spaceSaverDropper|0"}},
        {"Edit", {"Edit"}, {
            "Undo|Ctrl+Z|undoChange|0",
            "Redo|Ctrl+Shift+Z|redoChange|0", "—",
            "Cut|Ctrl+X|cut|0",
            "Copy Files|Ctrl+C|copy|0",
            "Paste Files|Ctrl+V|paste|0",
            "Show in File Manager|Ctrl+Shift+R|showInFinder|0", "—",
            "Take Metadata Snapshot|Ctrl+Alt+C|takeSnapshot|0",
            "Paste Metadata Snapshot|Ctrl+Alt+V|pasteSnapshot|0", "—",
            "Select All|Ctrl+A|selectAllPhotos|0",
            "Deselect All|Ctrl+D|deselectAllPhotos|0",
            "Select Tagged|Ctrl+T|selectTagged|0",
            "Select Others|Ctrl+Shift+O|selectOthers|0",
            "Select by Rating ▸",
            "Select by Color Class ▸",
            "Select Rotated||selectRotated|0",
            "Select Cropped||selectCropped|0",
            "Select Transferred||selectTransferred|0",
            "Clear Transferred||clearTransferred|0", "—",
            "Settings ▸"}},
        {"SelectByRating", {"Edit", "Select by Rating"}, {
            "5 Stars|Ctrl+Alt+5|selectByRating|5", "4 Stars|Ctrl+Alt+4|selectByRating|4",
            "3 Stars|Ctrl+Alt+3|selectByRating|3", "2 Stars|Ctrl+Alt+2|selectByRating|2",
            "1 Star|Ctrl+Alt+1|selectByRating|1",
            "Any Rating|Ctrl+Alt+6|selectByRating|6", "Unrated|Ctrl+Alt+0|selectByRating|0"}},
        {"SelectByColorClass", {"Edit", "Select by Color Class"}, {
            "Red|Ctrl+Alt+Shift+1|selectByClass|1", "Yellow|Ctrl+Alt+Shift+2|selectByClass|2",
            "Class 3|Ctrl+Alt+Shift+3|selectByClass|3", "Blue|Ctrl+Alt+Shift+4|selectByClass|4",
            "Purple|Ctrl+Alt+Shift+5|selectByClass|5", "Cyan|Ctrl+Alt+Shift+6|selectByClass|6",
            "Brown|Ctrl+Alt+Shift+7|selectByClass|7", "Trash|Ctrl+Alt+Shift+8|selectByClass|8",
            "Any Color Class|Ctrl+Alt+Shift+9|selectByClass|9", "No Color Class|Ctrl+Alt+Shift+0|selectByClass|0"}},
        {"EditSettings", {"Edit", "Settings"}, {
            "Set Autocomplete...||setAutocomplete|0",
            "Set Code Replacements...|Ctrl+Alt+Shift+C|setCodes|0",
            "Reload Code Replacements|Alt+Shift+C|reloadCodes|0",
            "Set Sequence Variable...||setSequence|0",
            "Set User/Client Variables...||setUserVariables|0"}},
        {"Find", {"Find"}, {
            "Find...|Ctrl+F|find|0",
            "Find and Replace...|Ctrl+Shift+F|findReplace|0", "—",
            "Find People...|Ctrl+Alt+P|showPeople|0",
            "Find Words in Photos...|Ctrl+Alt+F|findWords|0",
            "Find Keywords...||findKeywords|0",
            "Find Metadata...||findMetadata|0",
            "Find Filenames...||findFilenames|0", "—",
            "Find Folders and Photos on this computer...||findOnMac|0"}},
        {"Image", {"Image"}, {
            "Metadata (IPTC) Template...|Ctrl+I|showTemplate|0",
            "Apply Metadata Template to Photos|Ctrl+Shift+I|applyTemplate|0",
            "Metadata (IPTC) Info...||showInfo|0",
            "Content Credentials...|Ctrl+Alt+J|showCredentials|0",
            "Keywords Panel...|Ctrl+K|showKeywords|0",
            "Structured Keywords Panel...|Ctrl+Alt+K|showStructured|0", "—",
            "Not This Person|Ctrl+Alt+X|notThisPerson|0", "—",
            "Rotate Photos CCW|Ctrl+[|rotateCCW|0",
            "Rotate Photos CW|Ctrl+]|rotateCW|0",
            "Mirror Photos Horizontally|Ctrl+Alt+Shift+[|mirrorH|0",
            "Mirror Photos Vertically|Ctrl+Alt+Shift+]|mirrorV|0", "—",
            "Tag Photos|Ctrl++|tagPhotos|0",
            "Untag Photos|Ctrl+-|untagPhotos|0",
            "Set Color Class of Photos ▸",
            "Set Rating of Photos ▸", "—",
            "Preview...|Ctrl+R|preview|0",
            "Edit Photos|Ctrl+E|editPhotos|0",
            "Slide Show...|Ctrl+L|slideShow|0",
            "Edit in ▸"}},
        {"SetColorClass", {"Image", "Set Color Class of Photos"}, {
            "Red|Ctrl+1|setClass|1", "Yellow|Ctrl+2|setClass|2", "|Ctrl+3|setClass|3", "Blue|Ctrl+4|setClass|4",
            "Purple|Ctrl+5|setClass|5", "Cyan|Ctrl+6|setClass|6", "Brown|Ctrl+7|setClass|7", "Trash|Ctrl+8|setClass|8",
            "None|Ctrl+0|setClass|0"}},
        {"SetRating", {"Image", "Set Rating of Photos"}, {
            "5 Stars|Alt+5|setRating|5", "4 Stars|Alt+4|setRating|4", "3 Stars|Alt+3|setRating|3",
            "2 Stars|Alt+2|setRating|2", "1 Star|Alt+1|setRating|1", "Unrated|Alt+0|setRating|0"}},
        {"EditIn", {"Image", "Edit in"}, {}},
        {"View", {"View"}, {
            "In Stacks||toggleStacks|0", "—",
            "All|F1|viewAll|0", "Selected|F2|viewSelected|0", "Tagged|F3|viewTagged|0", "Untagged|F4|viewUntagged|0",
            "Ratings ▸", "Color Classes ▸", "—",
            "Rescan|Ctrl+/|rescan|0",
            "Refresh|F5|rescan|0",
            "Make Arrangement||makeArrangement|0",
            "Edit Custom Sorts...||editCustomSorts|0",
            "Simple Menus||toggleSimpleMenus|0",
            "Cursor Mode ▸",
            "Preview Lightroom Edits|Ctrl+Alt+E|toggleLightroomEdits|0"}},
        {"ViewRatings", {"View", "Ratings"}, {
            "1 or more Stars|Ctrl+Shift+F1|viewRating|1", "2 or more Stars|Ctrl+Shift+F2|viewRating|2",
            "3 or more Stars|Ctrl+Shift+F3|viewRating|3", "4 or more Stars|Ctrl+Shift+F4|viewRating|4",
            "5 Stars only|Ctrl+Shift+F5|viewRating|5", "All||viewRating|0"}},
        {"ViewColorClasses", {"View", "Color Classes"}, {
            "None|Ctrl+Alt+Shift+F9|viewColorClass|0",
            "1 - Red|Ctrl+Alt+Shift+F1|viewColorClass|1", "2 - Yellow|Ctrl+Alt+Shift+F2|viewColorClass|2",
            "3 - |Ctrl+Alt+Shift+F3|viewColorClass|3", "4 - Blue|Ctrl+Alt+Shift+F4|viewColorClass|4",
            "5 - Purple|Ctrl+Alt+Shift+F5|viewColorClass|5", "6 - Cyan|Ctrl+Alt+Shift+F6|viewColorClass|6",
            "7 - Brown|Ctrl+Alt+Shift+F7|viewColorClass|7", "8 - Trash|Ctrl+Alt+Shift+F8|viewColorClass|8",
            "All||viewColorClass|-1"}},
        {"CursorMode", {"View", "Cursor Mode"}, {"Loupe||cursorLoupe|0", "Selection||cursorSelection|0"}},
        {"Tools", {"Tools"}, {
            "Adjust Capture Dates and Times...||toolTimes|0",
            "Camera Clock (QR)...||toolClock|0",
            "Sync Camera Clocks...||toolSyncClocks|0",
            "Write Capture Times into RAW Files...||toolWriteRawTimes|0",
            "Put Back Camera Times in RAW Files...||toolPutBackRawTimes|0",
            "Change Resolution...||toolResolution|0",
            "Convert RAW to DNG...||toolDNG|0",
            "Remap ▸",
            "Update IPTC/XMP||toolUpdate|0",
            "Apply Rotation to JPEGs...||toolApplyRotation|0",
            "Trim Data After End of JPEGs||toolTrim|0",
            "Embed ICC Profile into JPEGs||toolICC|0",
            "Extract JPEG Previews from RAW Photos||toolExtract|0",
            "Delete Metadata...||toolDeleteMeta|0",
            "Remove Crops||toolRemoveCrops|0",
            "Reverse Geocode||toolGeocode|0", "—",
            "Content Credentials Certificate...||showCredentialsCertificate|0", "—",
            "Import GPS Coordinates...||toolGPX|0",
            "Set GPS Coordinates...||toolSetGPS|0"}},
        {"Remap", {"Tools", "Remap"}, {"Color Class to Rating...||toolRemapToRating|0", "Rating to Color Class...||toolRemapToClass|0"}},
        {"Window", {"Window"}, {
            "Home|Ctrl+Shift+H|showHome|0", "—",
            "Minimize||performMiniaturize|0",
            "Enter Full Screen|Ctrl+Alt+Shift+F|toggleFullScreen|0",
            "Bare Full Screen (Preview)||bareFullScreen|0", "—",
            "Select Next Tab|Ctrl+Shift+]|nextTab|0",
            "Select Previous Tab|Ctrl+Shift+[|previousTab|0"}},
        {"Help", {"Help"}, {
            "Welcome to Korvelo||showWelcome|0",
            "Event Guide (PDF)||showGuide|0", "—",
            "Email Support\u2026||emailSupport|0",
            "Korvelo Website||openSite|0",
            "What's New in Korvelo||openWhatsNew|0"}},
    };
    return cases;
}

// Adds nothing to the fixture but the table row as its parameter.
class MainMenuTable : public testing::TestWithParam<MenuCase>
{
};

} // namespace

// Every menu and submenu, in order: titles, key sequences, commands and tags.
TEST_P(MainMenuTable, ItemsAreTheDesignedOnes)
{
    const std::unique_ptr<QMenuBar> bar = built();
    const QMenu *menu = submenu(*bar, GetParam().path);
    // Stops here when a title on the path is missing, since the checks below dereference the menu.
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), GetParam().path.last());
    // Comparing whole texts checks order and number along with the content. For "Edit in" both
    // sides are empty: the submenu exists but holds nothing until it is filled.
    EXPECT_EQ(rows(*menu).join(QLatin1Char('\n')).toStdString(), normalised(GetParam().rows));
}

// Names each test after its row, as in Menus/MainMenuTable.ItemsAreTheDesignedOnes/File, so that
// one menu can be run alone and a failure tells which menu it was.
INSTANTIATE_TEST_SUITE_P(Menus, MainMenuTable, testing::ValuesIn(menuCases()),
                         [](const testing::TestParamInfo<MenuCase> &info) { return std::string(info.param.name); });

// The nine menus in order; every key works from any window of the program.
TEST(MainMenu, NineMenusWhoseKeysWorkEverywhere)
{
    const std::unique_ptr<QMenuBar> bar = built();
    QStringList titles;
    // Each action on the bar has to hold a menu, as its title is read without a check.
    for (const QAction *top : bar->actions())
        titles.append(top->menu()->title());
    EXPECT_EQ(titles, QStringList({"Korvelo", "File", "Edit", "Find", "Image", "View", "Tools", "Window", "Help"}));
    // The search goes down through the submenus as well. Separators and submenu holders are not of
    // this type and drop out.
    for (const CommandAction *item : bar->findChildren<CommandAction *>()) {
        SCOPED_TRACE(item->text().toStdString());
        // Qt's default context would limit a key to the window its action belongs to.
        EXPECT_EQ(item->shortcutContext(), Qt::ApplicationShortcut);
        // The equality works both ways: Hide Others has to start greyed, and every other command
        // has to start enabled. No menu has been opened here, so this is the state straight from
        // the builder.
        EXPECT_EQ(item->isEnabled(), item->command() != QLatin1String("hideOtherApplications"));
    }
}

// A choice sends its item to the one dispatcher; "Edit in" is filled as it opens.
TEST(MainMenu, ChoicesReachTheDispatcherAndEditInFillsOnOpening)
{
    // Both records are declared before the bar, which is therefore destroyed first; the callbacks
    // it holds refer to them.
    QStringList sent;
    int fills = 0;
    const std::unique_ptr<QMenuBar> bar(MainMenu::build(
        {ColorClasses::pm6Qel(),
         [&](CommandAction &item) { sent.append(QStringLiteral("%1 %2").arg(item.command()).arg(item.tag())); },
         [&](QMenu &) { ++fills; }}));
    const QMenu *ratings = submenu(*bar, {"Image", "Set Rating of Photos"});
    // The submenu runs from 5 stars down, so index 2 is "3 Stars" with tag 3, which gives
    // "setRating 3" below.
    ratings->actions().at(2)->trigger();
    EXPECT_EQ(sent, QStringList({"setRating 3"}));
    // The item was triggered from code, so it must not count as chosen by key.
    EXPECT_FALSE(CommandAction::triggeredByKey());
    // Sends the signal a menu gives as it opens, without putting a popup on the screen. The cast
    // is needed because submenu() returns a const menu.
    emit const_cast<QMenu *>(submenu(*bar, {"Image", "Edit in"}))->aboutToShow();
    // Exactly one: filling during the build or on the earlier choice would have been counted too.
    EXPECT_EQ(fills, 1);
}

// A greyed item's reason is what a screen reader hears as its description, and goes when
// the item lights again; the rest of what it reads of the item stays as Qt gives it.
TEST(MainMenu, AGreyedItemsReasonIsItsAccessibleDescription)
{
    const std::unique_ptr<QMenuBar> bar = built();
    // The accessibility query and the marking below need objects that are not const.
    QMenu *menu = const_cast<QMenu *>(submenu(*bar, {QStringLiteral("Korvelo")}));
    ASSERT_TRUE(menu);
    QAction *hideOthers = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == QStringLiteral("Hide Others"))
            hideOthers = action;
    ASSERT_TRUE(hideOthers);
    // Qt keeps the interface in its own cache and owns it, so the test must not delete it.
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(menu);
    ASSERT_TRUE(access);
    // Children are numbered by position among all the menu's actions, separators included. By the
    // table, Hide Others is at index 8. The object check below confirms that the child is the
    // action meant.
    QAccessibleInterface *item = access->child(int(menu->actions().indexOf(hideOthers)));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->object(), hideOthers);
    EXPECT_EQ(item->text(QAccessible::Name), QStringLiteral("Hide Others"));
    EXPECT_EQ(item->role(), QAccessible::MenuItem);
    EXPECT_TRUE(item->state().disabled);
    EXPECT_EQ(item->text(QAccessible::Description), QStringLiteral("The desktop has no way to hide other programs' windows."));
    EXPECT_EQ(item->parent()->object(), menu);

    // Marking without a reason lights the item. The same interface is asked again on purpose: it
    // has to read the action's present state, not the one it was created with.
    Unavailable::mark(*hideOthers, std::nullopt);
    EXPECT_FALSE(item->state().disabled);
    EXPECT_EQ(item->text(QAccessible::Description), QString()) << "lit again, no reason";
    // A second reason has to replace the cleared one, so the description follows each marking.
    Unavailable::mark(*hideOthers, QStringLiteral("Not now."));
    EXPECT_EQ(item->text(QAccessible::Description), QStringLiteral("Not now."));

    // Walks down from the bar as a screen reader would: the bar's first child is the Korvelo
    // title, and that title's only child has to be the very menu examined above.
    QAccessibleInterface *top = QAccessible::queryAccessibleInterface(bar.get());
    ASSERT_TRUE(top);
    QAccessibleInterface *korvelo = top->child(0);
    ASSERT_TRUE(korvelo);
    EXPECT_EQ(korvelo->text(QAccessible::Name), QStringLiteral("Korvelo"));
    EXPECT_EQ(korvelo->childCount(), 1) << "its menu";
    EXPECT_EQ(korvelo->child(0)->object(), menu);
}
