/*
 * Checks which items the photo context menu offers for a given state of the sheet, and what
 * choosing one sends on. Most tests fill a set of inputs, build a menu from them and flatten it
 * into lines of text, so that a whole menu compares as one list. Submenus are found by title and
 * flattened in the same way. The builder returns a bare pointer that the caller owns, so each menu
 * is held in a unique_ptr. The editor list and the title of the edit item are tried directly,
 * without building the whole menu.
 */
#include "Korvelo/MainWindow/PhotoContextMenu.h"

#include "Korvelo/Common/Appearance/ColorClassSwatches.h"
#include "Korvelo/Common/Controls/CommandAction.h"
#include "Korvelo/MainWindow/EditInMenu.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One line an item: the title (a key hint cut off), then its command and tag; "—" for a
// separator, the title and " ▸" for a submenu, "(off)" after an item shown disabled.
QStringList rows(const QMenu &menu)
{
    QStringList lines;
    for (const QAction *action : menu.actions()) {
        // Qt shows the text after a tab as the key hint. Cutting it turns "Edit 4 Photos\tCtrl+E"
        // into "Edit 4 Photos", so the expected lists don't change with the shortcuts.
        const QString title = action->text().section(QLatin1Char('\t'), 0, 0);
        // The kinds are tried from the most special down: separators and submenus are actions too
        // and would otherwise end up as plain titles. What is left is neither a command nor a
        // submenu, such as the header, and only there is the disabled state shown.
        if (action->isSeparator())
            lines.append(QStringLiteral("—"));
        else if (action->menu())
            lines.append(title + QStringLiteral(" ▸"));
        else if (const auto *item = qobject_cast<const CommandAction *>(action))
            lines.append(QStringLiteral("%1|%2|%3").arg(title, item->command()).arg(item->tag()));
        else
            lines.append(title + (action->isEnabled() ? QString() : QStringLiteral(" (off)")));
    }
    return lines;
}

// Matches the full text and passes over plain items of the same title. The result is null when no
// submenu fits, so a caller that dereferences it at once relies on the title being there.
const QMenu *submenu(const QMenu &menu, const QString &title)
{
    for (const QAction *action : menu.actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

QList<EditorApp> editors(int count)
{
    QList<EditorApp> apps;
    // Numbers start at 1, so editor n sits at index n - 1.
    for (int i = 1; i <= count; ++i)
        apps.append({QStringLiteral("/usr/share/applications/editor%1.desktop").arg(i), QStringLiteral("Editor %1").arg(i), {}});
    return apps;
}

// The common starting point: a test changes only the inputs it is about. Whatever is not set here
// keeps its default, which gives neither a paste item nor a person item.
PhotoContextMenu::Inputs fourSelected()
{
    PhotoContextMenu::Inputs inputs;
    inputs.targets = 4;
    inputs.operationPhotos = 4;
    inputs.swatches = ColorClassSwatches::loadSwatches();
    return inputs;
}

} // namespace

// Four photos on an ordinary sheet with nothing to paste: every item in order.
TEST(PhotoContextMenu, ItemsInOrder)
{
    const std::unique_ptr<QMenu> menu(PhotoContextMenu::build(fourSelected()));
    // Other tests address items by their index in this list, so a new or moved item shifts them as
    // well: the Edit item is at 11 and Copy Files at 13.
    EXPECT_EQ(rows(*menu), QStringList({
        "4 photos (off)", "Rating ▸", "Color Class ▸", "Tag|tagPhotos|0", "Untag|untagPhotos|0", "—",
        "Rotate Left|rotateCCW|0", "Rotate Right|rotateCW|0", "—",
        "Show in File Manager|showInFinder|0", "Refresh|rescan|0", "Edit 4 Photos|editPhotos|0", "Edit in ▸",
        "Copy Files|copyFiles|0", "Copy/Move Photos\u2026|copyMovePhotos|0", "Copy to Selects\u2026|copyToSelects|0",
        "Send to Live-Requests\u2026|sendToLiveRequests|0", "Rename Photos\u2026|renamePhotos|0", "—",
        "Save Photos As\u2026|saveAs|0", "Space Saver\u2026|spaceSaverSelected|0", "Export\u2026|exportPhotos|0",
        "Send via Email\u2026|emailPhotos|0", "Share\u2026|sharePhotos|0", "Share for Social Media\u2026|shareForSocial|0",
        "Upload\u2026|uploadPhotos|0", "Print\u2026|printPhotos|0", "—",
        "Metadata Info\u2026|showInfo|0", "Apply Metadata Template|applyTemplate|0", "—",
        "Move to Trash\u2026|deletePhotos|0"}));
    // The tag carries the rating itself, from 5 down to 0 for Unrated, so index 2 is three stars.
    EXPECT_EQ(rows(*submenu(*menu, QStringLiteral("Rating"))),
              QStringList({"★★★★★ 5 Stars|setRating|5", "★★★★ 4 Stars|setRating|4", "★★★ 3 Stars|setRating|3",
                           "★★ 2 Stars|setRating|2", "★ 1 Star|setRating|1", "Unrated|setRating|0"}));
    // The flattened rows have lost the key hint, so it is checked on the action's own text.
    EXPECT_TRUE(menu->actions().at(11)->text().endsWith(QStringLiteral("\tCtrl+E"))) << "the Edit item hints its key";
    // The search goes down into the submenus as well. It also finds the menu's own menuAction(),
    // which has no text because the menu has no title, so that one is let through along with the
    // separators.
    for (const QAction *action : menu->findChildren<QAction *>())
        EXPECT_TRUE(action == menu->menuAction() || action->isSeparator() || !action->text().isEmpty())
            << "every item can be read out";
}

// The header counts the targets, but reads one photo in the loupe or for a single target.
TEST(PhotoContextMenu, HeaderCountsTheTargets)
{
    struct Row
    {
        int targets;
        bool loupe;
        const char *header;
    };
    // Only `targets` changes while `operationPhotos` stays at 4, so the header can't be counting
    // the latter. Zero targets still read "1 photo", and the loupe row does so in spite of its 7
    // targets.
    for (const Row &row : {Row{4, false, "4 photos"}, Row{1, false, "1 photo"}, Row{0, false, "1 photo"},
                           Row{7, true, "1 photo"}}) {
        PhotoContextMenu::Inputs inputs = fourSelected();
        inputs.targets = row.targets;
        inputs.addressesLoupe = row.loupe;
        const std::unique_ptr<QMenu> menu(PhotoContextMenu::build(inputs));
        EXPECT_EQ(menu->actions().first()->text(), QString::fromUtf8(row.header));
        // The header is a label, not something to choose.
        EXPECT_FALSE(menu->actions().first()->isEnabled());
    }
}

// Paste shows while files wait on the clipboard, the person item on a person's sheet.
TEST(PhotoContextMenu, PasteAndPersonItemsOnlyWhenTheyApply)
{
    PhotoContextMenu::Inputs inputs = fourSelected();
    inputs.pasteCount = 3;
    inputs.person = QStringLiteral("Anna");
    std::unique_ptr<QMenu> menu(PhotoContextMenu::build(inputs));
    QStringList shown = rows(*menu);
    // The paste item comes straight after Copy Files at 13 and moves everything behind it down by
    // one. Send to Live-Requests is then at 17, and the person item follows it at 18.
    EXPECT_EQ(shown.at(14), QStringLiteral("Paste 3 Files Here|paste|0"));
    EXPECT_EQ(shown.at(18), QStringLiteral("Not Anna|notThisPerson|0"));

    inputs.pasteCount = 1;
    // An empty name is not the same as no person: the item still shows, with general wording. Only
    // an input left at its default, as in ItemsInOrder, drops it.
    inputs.person = std::optional<QString>();
    menu.reset(PhotoContextMenu::build(inputs));
    shown = rows(*menu);
    EXPECT_EQ(shown.at(14), QStringLiteral("Paste 1 File Here|paste|0"));
    EXPECT_EQ(shown.at(18), QStringLiteral("Not This Person|notThisPerson|0"));

    // With nothing to paste there is no menu at all but a null pointer, so callers have to check
    // before showing it.
    EXPECT_FALSE(PhotoContextMenu::pasteOnly(0, {}));
    menu.reset(PhotoContextMenu::pasteOnly(2, {}));
    EXPECT_EQ(rows(*menu), QStringList({"Paste 2 Files Here|paste|0"}));
}

// Classes by name, by number where the set has none, each with its swatch.
TEST(PhotoContextMenu, ColorClassesWithSwatches)
{
    PhotoContextMenu::Inputs inputs = fourSelected();
    QStringList names = ColorClasses::pm6Qel().names();
    // Class n has its name at index n - 1, so this blanks class 5, which then shows as "5". Class
    // 0, None, isn't in the list of names and comes last in the menu.
    names[4] = QString();
    inputs.classes = ColorClasses(names, true);
    const std::unique_ptr<QMenu> menu(PhotoContextMenu::build(inputs));
    const QMenu *classes = submenu(*menu, QStringLiteral("Color Class"));
    ASSERT_TRUE(classes);
    EXPECT_EQ(rows(*classes), QStringList({"Red|setClass|1", "Yellow|setClass|2", "Green|setClass|3", "Blue|setClass|4",
                                           "5|setClass|5", "Cyan|setClass|6", "Brown|setClass|7", "Trash|setClass|8",
                                           "None|setClass|0"}));
    // The pixel in the middle of the 14 by 10 icon is read, away from its edges. Index 0 is the
    // first class, Red, and the first swatch is its colour.
    const QImage swatch = classes->actions().at(0)->icon().pixmap(QSize(14, 10)).toImage();
    ASSERT_FALSE(swatch.isNull());
    EXPECT_EQ(swatch.pixelColor(7, 5), inputs.swatches.at(0));
}

TEST(PhotoContextMenu, EditTitleNamesCountAndEditor)
{
    // The count appears only above one photo, so 0 and 1 give the same wording; the editor's name
    // is added with or without a count.
    EXPECT_EQ(PhotoContextMenu::editTitle(1, std::nullopt), QStringLiteral("Edit"));
    EXPECT_EQ(PhotoContextMenu::editTitle(0, QStringLiteral("GIMP")), QStringLiteral("Edit in GIMP"));
    EXPECT_EQ(PhotoContextMenu::editTitle(4, std::nullopt), QStringLiteral("Edit 4 Photos"));
    EXPECT_EQ(PhotoContextMenu::editTitle(4, QStringLiteral("GIMP")), QStringLiteral("Edit 4 Photos in GIMP"));
}

// At most twenty editors, the preferred one ticked; none leaves one disabled entry.
TEST(PhotoContextMenu, EditInListsTwentyEditorsAtMost)
{
    QMenu menu;
    // The "./" in the path still leads to editor 2, and its tick shows that the preferred editor
    // isn't matched by comparing the plain text of the paths.
    EditInMenu::fill(menu, editors(25), QStringLiteral("/usr/share/applications/./editor2.desktop"),
                     QStringLiteral("No app can open this photo"), {});
    // Stops the test if the count is wrong, because index 19 is read below.
    ASSERT_EQ(menu.actions().size(), 20);
    QStringList ticked;
    for (const QAction *item : menu.actions())
        if (item->isChecked())
            ticked.append(item->text());
    EXPECT_EQ(ticked, QStringList({"Editor 2"}));
    EXPECT_EQ(EditInMenu::applicationOf(*menu.actions().at(19)), QStringLiteral("/usr/share/applications/editor20.desktop"));

    // Filling the same menu again replaces the twenty entries instead of adding to them.
    EditInMenu::fill(menu, {}, std::nullopt, QStringLiteral("No app can open this photo"), {});
    EXPECT_EQ(rows(menu), QStringList({"No app can open this photo (off)"}));
}

// A choice from the menu goes to the dispatcher as a mouse choice, never as a key.
TEST(PhotoContextMenu, ChoicesReachTheDispatcher)
{
    PhotoContextMenu::Inputs inputs = fourSelected();
    // Declared before the menu, whose items may call the lambda that writes here, so it outlives
    // them.
    QStringList sent;
    inputs.send = [&](CommandAction &item) {
        // Whether a key set off the choice is asked of the class, not of the item, so it has to be
        // read while the choice is being sent.
        sent.append(QStringLiteral("%1 %2 %3").arg(item.command()).arg(item.tag()).arg(CommandAction::triggeredByKey() ? "key" : "mouse"));
    };
    const std::unique_ptr<QMenu> menu(PhotoContextMenu::build(inputs));
    // Index 2 is three stars, hence tag 3; the last item is Move to Trash, whose tag is 0.
    // Together they cover an item in a submenu and one at the top level.
    submenu(*menu, QStringLiteral("Rating"))->actions().at(2)->trigger();
    menu->actions().last()->trigger();
    EXPECT_EQ(sent, QStringList({"setRating 3 mouse", "deletePhotos 0 mouse"}));
}
