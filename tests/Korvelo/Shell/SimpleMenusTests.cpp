#include "Korvelo/Shell/SimpleMenus.h"

#include "Korvelo/Shell/MainMenu.h"

#include <QAccessible>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

// What a menu shows: visible titles, "—" for a visible separator.
QStringList shown(const QMenu &menu)
{
    QStringList lines;
    for (const QAction *action : menu.actions())
        if (action->isVisible())
            lines.append(action->isSeparator() ? QStringLiteral("—") : action->text());
    return lines;
}

QStringList shownMenus(const QMenuBar &bar)
{
    QStringList titles;
    for (const QAction *top : bar.actions())
        if (top->isVisible())
            titles.append(top->menu()->title());
    return titles;
}

std::unique_ptr<QMenuBar> builtWithStandardClasses()
{
    return std::unique_ptr<QMenuBar>(MainMenu::build({ColorClasses::pm6Qel(), {}, {}}));
}

const QHash<QString, QStringList> &simpleListing()
{
    static const QHash<QString, QStringList> listing{
        {"Korvelo", {"Settings...", "—", "Hide Korvelo", "Hide Others", "—", "Quit Korvelo"}},
        {"File", {"New Contact Sheet Tab", "Open Contact Sheet...", "Close Contact Sheet Tab", "—",
                  "New Wedding Project...", "Ingest...", "—", "Rename Photos...", "Copy/Move Photos...",
                  "Copy to Selects...", "Delete Photos...", "Save Photos As...", "Space Saver", "—", "Print..."}},
        {"Edit", {"Select All", "Deselect All", "Select Tagged", "Select Others", "Select by Rating",
                  "Select by Color Class"}},
        {"Find", {"Find...", "—", "Find People...", "Find Words in Photos...", "Find Keywords...", "Find Metadata...",
                  "Find Filenames...", "—", "Find Folders and Photos on this computer..."}},
        {"Image", {"Metadata (IPTC) Template...", "Apply Metadata Template to Photos", "Metadata (IPTC) Info...",
                   "Content Credentials...", "—", "Rotate Photos CCW", "Rotate Photos CW", "—", "Tag Photos",
                   "Untag Photos", "Set Color Class of Photos", "Set Rating of Photos", "—", "Preview...", "Edit Photos",
                   "Slide Show...", "Edit in"}},
        {"View", {"In Stacks", "—", "All", "Selected", "Tagged", "Untagged", "Ratings", "Color Classes", "—", "Rescan",
                  "Refresh", "Simple Menus"}},
        {"Window", {"Home", "—", "Minimize", "Enter Full Screen", "—", "Select Next Tab", "Select Previous Tab"}},
    };
    return listing;
}

} // namespace

TEST(SimpleMenus, KeepFiftyEightTitles)
{
    EXPECT_EQ(SimpleMenus::keptTitles().size(), 58);
}

// In simple mode each menu shows the short listing, Tools and Help leave the bar, and
// submenus keep every item.
TEST(SimpleMenus, SimpleModeShowsTheShortListing)
{
    const std::unique_ptr<QMenuBar> bar = builtWithStandardClasses();
    SimpleMenus::apply(*bar, true);
    EXPECT_EQ(shownMenus(*bar), QStringList({"Korvelo", "File", "Edit", "Find", "Image", "View", "Window"}));
    for (auto menu = simpleListing().cbegin(); menu != simpleListing().cend(); ++menu) {
        SCOPED_TRACE(menu.key().toStdString());
        EXPECT_EQ(shown(*MainMenu::menu(*bar, menu.key())), menu.value());
    }
    const QMenu *byRating = MainMenu::menu(*bar, QStringLiteral("Edit"))->actions().at(15)->menu();
    ASSERT_TRUE(byRating);
    EXPECT_EQ(shown(*byRating).size(), 7);
}

// Back to full menus every item and menu shows again; only separators that would lead,
// double or end stay hidden, and a full menu has none of those.
TEST(SimpleMenus, TurningTheModeOffShowsEverythingAgain)
{
    const std::unique_ptr<QMenuBar> bar = builtWithStandardClasses();
    const std::unique_ptr<QMenuBar> untouched = builtWithStandardClasses();
    SimpleMenus::apply(*bar, true);
    SimpleMenus::apply(*bar, false);
    EXPECT_EQ(shownMenus(*bar).size(), 9);
    for (const QAction *top : untouched->actions()) {
        SCOPED_TRACE(top->menu()->title().toStdString());
        EXPECT_EQ(shown(*MainMenu::menu(*bar, top->menu()->title())).size(), top->menu()->actions().size());
    }
}

// The pass tidies separators left leading, doubled or last, whatever the mode.
TEST(SimpleMenus, SeparatorsNeverLeadDoubleOrEnd)
{
    QMenuBar bar;
    QMenu *menu = bar.addMenu(QStringLiteral("Odd"));
    menu->addSeparator();
    menu->addAction(QStringLiteral("A"));
    menu->addSeparator();
    menu->addSeparator();
    menu->addAction(QStringLiteral("B"));
    menu->addSeparator();
    SimpleMenus::apply(bar, false);
    EXPECT_EQ(shown(*menu), QStringList({"A", "—", "B"}));
    SimpleMenus::apply(bar, true);
    EXPECT_FALSE(bar.actions().first()->isVisible());
}

namespace {

// What a screen reader finds in `object`'s menu: each item's name, "—" for a separator.
QStringList readOut(QObject *object)
{
    QStringList names;
    QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(object);
    for (int at = 0; menu && at < menu->childCount(); ++at) {
        QAccessibleInterface *item = menu->child(at);
        names.append(item->role() == QAccessible::Separator ? QStringLiteral("—") : item->text(QAccessible::Name));
    }
    return names;
}

} // namespace

// A screen reader meets the menus as the eye does: the items the mode hides are not in the
// accessibility tree, nor the menus that leave the bar, and the mode's own item reads as
// one that can be ticked, ticked while the mode is on.
TEST(SimpleMenus, AScreenReaderFindsOnlyTheShownItemsAndTheModeAsATickedItem)
{
    const std::unique_ptr<QMenuBar> bar = builtWithStandardClasses();
    for (const bool simple : {true, false}) {
        SCOPED_TRACE(simple ? "simple" : "full");
        SimpleMenus::apply(*bar, simple);
        EXPECT_EQ(readOut(bar.get()), shownMenus(*bar));
        for (const QAction *top : bar->actions()) {
            SCOPED_TRACE(top->menu()->title().toStdString());
            EXPECT_EQ(readOut(top->menu()), shown(*top->menu()));
        }
        QAccessibleInterface *view = QAccessible::queryAccessibleInterface(MainMenu::menu(*bar, QStringLiteral("View")));
        QAccessibleInterface *mode = view->child(int(shown(*MainMenu::menu(*bar, QStringLiteral("View"))).indexOf(SimpleMenus::modeTitle)));
        ASSERT_TRUE(mode);
        EXPECT_EQ(mode->text(QAccessible::Name), SimpleMenus::modeTitle);
        EXPECT_TRUE(mode->state().checkable);
        EXPECT_EQ(bool(mode->state().checked), simple);
        EXPECT_EQ(mode->parent()->object(), MainMenu::menu(*bar, QStringLiteral("View")));
    }
}
