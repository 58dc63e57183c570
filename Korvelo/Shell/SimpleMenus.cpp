/*
 * Filters the menu bar one menu at a time. For each menu, apply() first sets which items show,
 * then derives the separators from that, then sets the tick of the mode's item, and last shows or
 * hides the menu's own entry in the bar. No state is kept between passes: visibility is worked out
 * afresh from the titles and the `simple` flag, so the pass can be run again at will.
 */
#include "Korvelo/Shell/SimpleMenus.h"

#include "Korvelo/Common/Controls/MenuAccess.h"

#include <QMenu>
#include <QMenuBar>

namespace {

// Shows the items the mode keeps; true when none of them is visible.
bool showKept(const QList<QAction *> &items, bool simple)
{
    // Separators don't count, so a menu that is empty or holds only separators reports true and
    // leaves the bar in simple mode.
    bool allHidden = true;
    for (QAction *item : items) {
        if (item->isSeparator())
            continue;
        // The text is compared as it stands: "&Print..." would not match "Print..." and would be
        // hidden in simple mode.
        item->setVisible(!simple || SimpleMenus::keptTitles().contains(item->text()));
        allHidden = allHidden && !item->isVisible();
    }
    return allHidden;
}

// A separator shows only after something visible since the top or the last separator,
// and never as the last visible item.
void tidySeparators(const QList<QAction *> &items)
{
    // Starting as true hides a leading separator. For separator, A, separator, hidden B,
    // separator, C, separator, this loop shows the second and the fourth separator; the loop below
    // then hides the fourth, as nothing visible follows it.
    bool nothingSince = true;
    for (QAction *item : items) {
        if (item->isSeparator()) {
            item->setVisible(!nothingSince);
            nothingSince = true;
        } else if (item->isVisible()) {
            nothingSince = false;
        }
    }
    for (auto last = items.crbegin(); last != items.crend(); ++last) {
        if (!(*last)->isVisible())
            continue;
        if ((*last)->isSeparator())
            (*last)->setVisible(false);
        // One is enough: the first loop never leaves two visible separators without a visible item
        // between them.
        break;
    }
}

// The mode's own item is ticked while the mode is on, for the eye and for screen readers.
void tickMode(const QList<QAction *> &items, bool simple)
{
    // setChecked() emits toggled() when the state changes but not triggered(), so handlers of
    // triggered() don't run.
    for (QAction *item : items)
        if (item->isCheckable() && item->text() == SimpleMenus::modeTitle)
            item->setChecked(simple);
}

} // namespace

const QSet<QString> &SimpleMenus::keptTitles()
{
    // modeTitle has to be among them, or simple mode would hide the very item that turns it off.
    static const QSet<QString> titles{
        // Application menu
        QStringLiteral("Settings..."), QStringLiteral("Hide Korvelo"), QStringLiteral("Hide Others"),
        QStringLiteral("Quit Korvelo"),
        // File
        QStringLiteral("New Contact Sheet Tab"), QStringLiteral("Open Contact Sheet..."),
        QStringLiteral("Close Contact Sheet Tab"), QStringLiteral("New Wedding Project..."), QStringLiteral("Ingest..."),
        QStringLiteral("Rename Photos..."), QStringLiteral("Copy/Move Photos..."), QStringLiteral("Copy to Selects..."),
        QStringLiteral("Delete Photos..."), QStringLiteral("Save Photos As..."), QStringLiteral("Space Saver"),
        QStringLiteral("Print..."),
        // Edit
        QStringLiteral("Select All"), QStringLiteral("Deselect All"), QStringLiteral("Select Tagged"),
        QStringLiteral("Select Others"), QStringLiteral("Select by Rating"), QStringLiteral("Select by Color Class"),
        // Find
        QStringLiteral("Find..."), QStringLiteral("Find People..."), QStringLiteral("Find Words in Photos..."),
        QStringLiteral("Find Keywords..."), QStringLiteral("Find Metadata..."), QStringLiteral("Find Filenames..."),
        QStringLiteral("Find Folders and Photos on this computer..."),
        // Image
        QStringLiteral("Metadata (IPTC) Template..."), QStringLiteral("Apply Metadata Template to Photos"),
        QStringLiteral("Metadata (IPTC) Info..."), QStringLiteral("Content Credentials..."),
        QStringLiteral("Rotate Photos CCW"), QStringLiteral("Rotate Photos CW"), QStringLiteral("Tag Photos"),
        QStringLiteral("Untag Photos"), QStringLiteral("Set Color Class of Photos"), QStringLiteral("Set Rating of Photos"),
        QStringLiteral("Preview..."), QStringLiteral("Edit Photos"), QStringLiteral("Edit in"), QStringLiteral("Slide Show..."),
        // View
        QStringLiteral("In Stacks"), QStringLiteral("All"), QStringLiteral("Selected"), QStringLiteral("Tagged"),
        QStringLiteral("Untagged"), QStringLiteral("Ratings"), QStringLiteral("Color Classes"), QStringLiteral("Rescan"),
        QStringLiteral("Refresh"), modeTitle,
        // Window
        QStringLiteral("Home"), QStringLiteral("Minimize"), QStringLiteral("Enter Full Screen"),
        QStringLiteral("Select Next Tab"), QStringLiteral("Select Previous Tab"),
    };
    return titles;
}

void SimpleMenus::apply(QMenuBar &bar, bool simple)
{
    // Hidden items leave the accessibility tree as they leave the screen.
    MenuAccess::install();
    for (QAction *top : bar.actions()) {
        QMenu *menu = top->menu();
        // An entry of the bar without a menu is left as it is.
        if (!menu)
            continue;
        const QList<QAction *> items = menu->actions();
        const bool allHidden = showKept(items, simple);
        tidySeparators(items);
        tickMode(items, simple);
        // With `simple` false this is always true, which brings back a menu an earlier pass hid.
        top->setVisible(!(simple && allHidden));
    }
}
