#include "Korvelo/Shell/MainMenu.h"

#include "Korvelo/Common/Controls/CommandAction.h"
#include "Korvelo/Common/Controls/MenuAccess.h"
#include "Korvelo/Common/Controls/Unavailable.h"

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

// The key equivalents' modifiers: Command and Option of the desktop the menu was designed
// on are Ctrl and Alt here. Its Control can't be Meta: Linux desktops keep Super (the Meta
// key) with digits and letters for themselves. Control's shortcuts take combinations the
// desktops leave to programs, each clear of the Command and Option ones on the same key:
// alone it is Alt (no Option shortcut stands alone); with Command it is Ctrl+Alt+Shift,
// since Ctrl+Alt is Command with Option; with Command and Shift or Option as well it is
// Alt+Shift.
constexpr Qt::KeyboardModifiers Cmd = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers Opt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers Ctl = Qt::AltModifier;
constexpr Qt::KeyboardModifiers CmdCtl = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers CmdCtlAndMore = Qt::AltModifier | Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers None = Qt::NoModifier;
constexpr Qt::Key noKey = Qt::Key_unknown;

Qt::Key digit(int n)
{
    return Qt::Key(Qt::Key_0 + n);
}

Qt::Key fkey(int n)
{
    return Qt::Key(Qt::Key_F1 + n - 1);
}

QString stars(int n)
{
    return n == 1 ? QStringLiteral("1 Star") : QStringLiteral("%1 Stars").arg(n);
}

class Builder
{
public:
    Builder(const MainMenu::Inputs &inputs, QMenuBar *bar)
        : m_inputs(inputs)
        , m_bar(bar)
    {
    }

    CommandAction *item(const QString &title, const QString &command, Qt::Key key = noKey,
                        Qt::KeyboardModifiers modifiers = Cmd, int tag = 0)
    {
        auto *action = new CommandAction(title, command, tag, m_bar);
        if (key != noKey)
            action->setShortcut(QKeySequence(QKeyCombination(modifiers, key)));
        // The preview window has no menu bar; its keys reach the menu all the same.
        action->setShortcutContext(Qt::ApplicationShortcut);
        action->setMenuRole(QAction::NoRole);
        const std::function<void(CommandAction &)> send = m_inputs.send;
        QObject::connect(action, &QAction::triggered, action, [send, action] {
            if (send)
                send(*action);
        });
        return action;
    }

    // An item ticked while its mode is on.
    CommandAction *toggle(const QString &title, const QString &command)
    {
        CommandAction *action = item(title, command);
        action->setCheckable(true);
        return action;
    }

    QAction *separator()
    {
        auto *action = new QAction(m_bar);
        action->setSeparator(true);
        return action;
    }

    // The holder of a submenu: its title is the submenu's.
    QAction *sub(const QString &title, const QList<QAction *> &items)
    {
        return menuOf(title, items)->menuAction();
    }

    void menu(const QString &title, const QList<QAction *> &items) { m_bar->addMenu(menuOf(title, items)); }

    // A greyed item says why in its tool tip, so the menus show tool tips.
    QMenu *menuOf(const QString &title, const QList<QAction *> &items)
    {
        auto *menu = new QMenu(title, m_bar);
        menu->setToolTipsVisible(true);
        menu->addActions(items);
        return menu;
    }

    QList<QAction *> ratingFamily(const QString &command, Qt::KeyboardModifiers modifiers)
    {
        QList<QAction *> items;
        for (int n = 5; n >= 1; --n)
            items.append(item(stars(n), command, digit(n), modifiers, n));
        return items;
    }

    QList<QAction *> classFamily(const QString &command, Qt::KeyboardModifiers modifiers,
                                 const std::function<QString(int, const std::optional<QString> &)> &title,
                                 const std::function<Qt::Key(int)> &key)
    {
        QList<QAction *> items;
        for (int n = 1; n <= 8; ++n) {
            // An empty name is no name: the item takes the title of an unnamed class.
            std::optional<QString> name = m_inputs.classes.name(n);
            if (name && name->isEmpty())
                name.reset();
            items.append(item(title(n, name), command, key(n), modifiers, n));
        }
        return items;
    }

    QAction *editIn()
    {
        auto *submenu = new QMenu(QStringLiteral("Edit in"), m_bar);
        const std::function<void(QMenu &)> fill = m_inputs.fillEditIn;
        QObject::connect(submenu, &QMenu::aboutToShow, submenu, [fill, submenu] {
            if (fill)
                fill(*submenu);
        });
        return submenu->menuAction();
    }

    void applicationMenu();
    void fileMenu();
    void editMenu();
    void findMenu();
    void imageMenu();
    void viewMenu();
    void toolsMenu();
    void windowMenu();
    void helpMenu();

private:
    const MainMenu::Inputs &m_inputs;
    QMenuBar *m_bar;
};

void Builder::applicationMenu()
{
    QAction *hideOthers = item(QStringLiteral("Hide Others"), QStringLiteral("hideOtherApplications"), Qt::Key_H, Cmd | Opt);
    Unavailable::mark(*hideOthers, QStringLiteral("The desktop has no way to hide other programs' windows."));
    menu(QStringLiteral("Korvelo"), {
        item(QStringLiteral("About Korvelo"), QStringLiteral("showAbout")),
        separator(),
        item(QStringLiteral("Check for Updates..."), QStringLiteral("checkForUpdates")),
        separator(),
        item(QStringLiteral("Settings..."), QStringLiteral("showPreferences"), Qt::Key_Comma),
        item(QStringLiteral("Keyboard Shortcuts..."), QStringLiteral("showShortcuts")),
        separator(),
        item(QStringLiteral("Hide Korvelo"), QStringLiteral("hide"), Qt::Key_H),
        hideOthers,
        separator(),
        item(QStringLiteral("Quit Korvelo"), QStringLiteral("terminate"), Qt::Key_Q),
    });
}

void Builder::fileMenu()
{
    menu(QStringLiteral("File"), {
        item(QStringLiteral("New Contact Sheet Tab"), QStringLiteral("newTab"), Qt::Key_N),
        item(QStringLiteral("Open Contact Sheet..."), QStringLiteral("openFolder"), Qt::Key_O),
        item(QStringLiteral("Close Contact Sheet Tab"), QStringLiteral("closeTab"), Qt::Key_W),
        item(QStringLiteral("Close Other Tabs"), QStringLiteral("closeOtherTabs"), Qt::Key_W, CmdCtlAndMore),
        separator(),
        item(QStringLiteral("New Project..."), QStringLiteral("newProject"), Qt::Key_N, Cmd | Shift),
        item(QStringLiteral("New Wedding Project..."), QStringLiteral("newWeddingProject")),
        item(QStringLiteral("Ingest..."), QStringLiteral("openIngest"), Qt::Key_G),
        item(QStringLiteral("Ingest From Selection..."), QStringLiteral("ingestFromSelection"), Qt::Key_G, Cmd | Shift),
        item(QStringLiteral("Ingest Video..."), QStringLiteral("openVideoIngest"), Qt::Key_G, Cmd | Opt),
        separator(),
        item(QStringLiteral("Rename Photos..."), QStringLiteral("renamePhotos"), Qt::Key_M),
        item(QStringLiteral("Copy/Move Photos..."), QStringLiteral("copyMovePhotos"), Qt::Key_Y),
        item(QStringLiteral("Copy to Selects..."), QStringLiteral("copyToSelects"), Qt::Key_Y, Cmd | Shift),
        item(QStringLiteral("Delete Photos..."), QStringLiteral("deletePhotos"), Qt::Key_Backspace),
        item(QStringLiteral("Save Photos As..."), QStringLiteral("saveAs"), Qt::Key_S),
        sub(QStringLiteral("Space Saver"), {
            item(QStringLiteral("Selected Photos..."), QStringLiteral("spaceSaverSelected")),
            item(QStringLiteral("This Folder Only..."), QStringLiteral("spaceSaverFolder")),
            item(QStringLiteral("This Folder and Subfolders..."), QStringLiteral("spaceSaverFolderDeep")),
            separator(),
            item(QStringLiteral("Space Saver Dropper..."), QStringLiteral("spaceSaverDropper")),
        }),
        item(QStringLiteral("Send Photos via Email..."), QStringLiteral("emailPhotos"), Qt::Key_E, Cmd | Shift),
        item(QStringLiteral("Share..."), QStringLiteral("sharePhotos")),
        item(QStringLiteral("Share for Social Media..."), QStringLiteral("shareForSocial")),
        item(QStringLiteral("FTP Photos As..."), QStringLiteral("uploadPhotos"), Qt::Key_U),
        item(QStringLiteral("Upload..."), QStringLiteral("uploadPhotos"), Qt::Key_U, CmdCtl),
        item(QStringLiteral("Export..."), QStringLiteral("exportPhotos"), Qt::Key_X, CmdCtl),
        separator(),
        item(QStringLiteral("Page Setup..."), QStringLiteral("pageSetup"), Qt::Key_P, Cmd | Shift),
        item(QStringLiteral("Print..."), QStringLiteral("printPhotos"), Qt::Key_P),
    });
}

void Builder::editMenu()
{
    QList<QAction *> selectByRating = ratingFamily(QStringLiteral("selectByRating"), Cmd | Opt);
    selectByRating.append(item(QStringLiteral("Any Rating"), QStringLiteral("selectByRating"), digit(6), Cmd | Opt, 6));
    selectByRating.append(item(QStringLiteral("Unrated"), QStringLiteral("selectByRating"), digit(0), Cmd | Opt, 0));

    QList<QAction *> selectByClass = classFamily(
        QStringLiteral("selectByClass"), CmdCtl,
        [](int n, const std::optional<QString> &name) { return name.value_or(QStringLiteral("Class %1").arg(n)); }, digit);
    selectByClass.append(item(QStringLiteral("Any Color Class"), QStringLiteral("selectByClass"), digit(9), CmdCtl, 9));
    selectByClass.append(item(QStringLiteral("No Color Class"), QStringLiteral("selectByClass"), digit(0), CmdCtl, 0));

    menu(QStringLiteral("Edit"), {
        item(QStringLiteral("Undo"), QStringLiteral("undoChange"), Qt::Key_Z),
        item(QStringLiteral("Redo"), QStringLiteral("redoChange"), Qt::Key_Z, Cmd | Shift),
        separator(),
        item(QStringLiteral("Cut"), QStringLiteral("cut"), Qt::Key_X),
        item(QStringLiteral("Copy Files"), QStringLiteral("copy"), Qt::Key_C),
        item(QStringLiteral("Paste Files"), QStringLiteral("paste"), Qt::Key_V),
        item(QStringLiteral("Show in File Manager"), QStringLiteral("showInFinder"), Qt::Key_R, Cmd | Shift),
        separator(),
        item(QStringLiteral("Take Metadata Snapshot"), QStringLiteral("takeSnapshot"), Qt::Key_C, Cmd | Opt),
        item(QStringLiteral("Paste Metadata Snapshot"), QStringLiteral("pasteSnapshot"), Qt::Key_V, Cmd | Opt),
        separator(),
        item(QStringLiteral("Select All"), QStringLiteral("selectAllPhotos"), Qt::Key_A),
        item(QStringLiteral("Deselect All"), QStringLiteral("deselectAllPhotos"), Qt::Key_D),
        item(QStringLiteral("Select Tagged"), QStringLiteral("selectTagged"), Qt::Key_T),
        item(QStringLiteral("Select Others"), QStringLiteral("selectOthers"), Qt::Key_O, Cmd | Shift),
        sub(QStringLiteral("Select by Rating"), selectByRating),
        sub(QStringLiteral("Select by Color Class"), selectByClass),
        item(QStringLiteral("Select Rotated"), QStringLiteral("selectRotated")),
        item(QStringLiteral("Select Cropped"), QStringLiteral("selectCropped")),
        item(QStringLiteral("Select Transferred"), QStringLiteral("selectTransferred")),
        item(QStringLiteral("Clear Transferred"), QStringLiteral("clearTransferred")),
        separator(),
        sub(QStringLiteral("Settings"), {
            item(QStringLiteral("Set Autocomplete..."), QStringLiteral("setAutocomplete")),
            item(QStringLiteral("Set Code Replacements..."), QStringLiteral("setCodes"), Qt::Key_C, CmdCtl),
            item(QStringLiteral("Reload Code Replacements"), QStringLiteral("reloadCodes"), Qt::Key_C, CmdCtlAndMore),
            item(QStringLiteral("Set Sequence Variable..."), QStringLiteral("setSequence")),
            item(QStringLiteral("Set User/Client Variables..."), QStringLiteral("setUserVariables")),
        }),
    });
}

void Builder::findMenu()
{
    menu(QStringLiteral("Find"), {
        item(QStringLiteral("Find..."), QStringLiteral("find"), Qt::Key_F),
        item(QStringLiteral("Find and Replace..."), QStringLiteral("findReplace"), Qt::Key_F, Cmd | Shift),
        separator(),
        item(QStringLiteral("Find People..."), QStringLiteral("showPeople"), Qt::Key_P, Cmd | Opt),
        item(QStringLiteral("Find Words in Photos..."), QStringLiteral("findWords"), Qt::Key_F, Cmd | Opt),
        item(QStringLiteral("Find Keywords..."), QStringLiteral("findKeywords")),
        item(QStringLiteral("Find Metadata..."), QStringLiteral("findMetadata")),
        item(QStringLiteral("Find Filenames..."), QStringLiteral("findFilenames")),
        separator(),
        item(QStringLiteral("Find Folders and Photos on this computer..."), QStringLiteral("findOnMac")),
    });
}

void Builder::imageMenu()
{
    QList<QAction *> setClass = classFamily(
        QStringLiteral("setClass"), Cmd, [](int, const std::optional<QString> &name) { return name.value_or(QString()); },
        digit);
    setClass.append(item(QStringLiteral("None"), QStringLiteral("setClass"), digit(0), Cmd, 0));
    QList<QAction *> setRating = ratingFamily(QStringLiteral("setRating"), Ctl);
    setRating.append(item(QStringLiteral("Unrated"), QStringLiteral("setRating"), digit(0), Ctl, 0));

    menu(QStringLiteral("Image"), {
        item(QStringLiteral("Metadata (IPTC) Template..."), QStringLiteral("showTemplate"), Qt::Key_I),
        item(QStringLiteral("Apply Metadata Template to Photos"), QStringLiteral("applyTemplate"), Qt::Key_I, Cmd | Shift),
        item(QStringLiteral("Metadata (IPTC) Info..."), QStringLiteral("showInfo")),
        item(QStringLiteral("Content Credentials..."), QStringLiteral("showCredentials"), Qt::Key_J, Cmd | Opt),
        item(QStringLiteral("Keywords Panel..."), QStringLiteral("showKeywords"), Qt::Key_K),
        item(QStringLiteral("Structured Keywords Panel..."), QStringLiteral("showStructured"), Qt::Key_K, Cmd | Opt),
        separator(),
        item(QStringLiteral("Not This Person"), QStringLiteral("notThisPerson"), Qt::Key_X, Cmd | Opt),
        separator(),
        item(QStringLiteral("Rotate Photos CCW"), QStringLiteral("rotateCCW"), Qt::Key_BracketLeft),
        item(QStringLiteral("Rotate Photos CW"), QStringLiteral("rotateCW"), Qt::Key_BracketRight),
        item(QStringLiteral("Mirror Photos Horizontally"), QStringLiteral("mirrorH"), Qt::Key_BracketLeft, CmdCtl),
        item(QStringLiteral("Mirror Photos Vertically"), QStringLiteral("mirrorV"), Qt::Key_BracketRight, CmdCtl),
        separator(),
        item(QStringLiteral("Tag Photos"), QStringLiteral("tagPhotos"), Qt::Key_Plus),
        item(QStringLiteral("Untag Photos"), QStringLiteral("untagPhotos"), Qt::Key_Minus),
        sub(QStringLiteral("Set Color Class of Photos"), setClass),
        sub(QStringLiteral("Set Rating of Photos"), setRating),
        separator(),
        item(QStringLiteral("Preview..."), QStringLiteral("preview"), Qt::Key_R),
        item(QStringLiteral("Edit Photos"), QStringLiteral("editPhotos"), Qt::Key_E),
        item(QStringLiteral("Slide Show..."), QStringLiteral("slideShow"), Qt::Key_L),
        editIn(),
    });
}

void Builder::viewMenu()
{
    QList<QAction *> ratings;
    for (int n = 1; n <= 4; ++n)
        ratings.append(item(QStringLiteral("%1 or more Stars").arg(n), QStringLiteral("viewRating"), fkey(n), Cmd | Shift, n));
    ratings.append(item(QStringLiteral("5 Stars only"), QStringLiteral("viewRating"), fkey(5), Cmd | Shift, 5));
    ratings.append(item(QStringLiteral("All"), QStringLiteral("viewRating"), noKey, Cmd, 0));

    QList<QAction *> classes{item(QStringLiteral("None"), QStringLiteral("viewColorClass"), fkey(9), CmdCtl, 0)};
    classes.append(classFamily(
        QStringLiteral("viewColorClass"), CmdCtl,
        [](int n, const std::optional<QString> &name) { return QStringLiteral("%1 - %2").arg(n).arg(name.value_or(QString())); },
        fkey));
    classes.append(item(QStringLiteral("All"), QStringLiteral("viewColorClass"), noKey, Cmd, -1));

    menu(QStringLiteral("View"), {
        toggle(QStringLiteral("In Stacks"), QStringLiteral("toggleStacks")),
        separator(),
        item(QStringLiteral("All"), QStringLiteral("viewAll"), fkey(1), None),
        item(QStringLiteral("Selected"), QStringLiteral("viewSelected"), fkey(2), None),
        item(QStringLiteral("Tagged"), QStringLiteral("viewTagged"), fkey(3), None),
        item(QStringLiteral("Untagged"), QStringLiteral("viewUntagged"), fkey(4), None),
        sub(QStringLiteral("Ratings"), ratings),
        sub(QStringLiteral("Color Classes"), classes),
        separator(),
        item(QStringLiteral("Rescan"), QStringLiteral("rescan"), Qt::Key_Slash),
        item(QStringLiteral("Refresh"), QStringLiteral("rescan"), fkey(5), None),
        item(QStringLiteral("Make Arrangement"), QStringLiteral("makeArrangement")),
        item(QStringLiteral("Edit Custom Sorts..."), QStringLiteral("editCustomSorts")),
        toggle(QStringLiteral("Simple Menus"), QStringLiteral("toggleSimpleMenus")),
        sub(QStringLiteral("Cursor Mode"), {
            item(QStringLiteral("Loupe"), QStringLiteral("cursorLoupe")),
            item(QStringLiteral("Selection"), QStringLiteral("cursorSelection")),
        }),
        item(QStringLiteral("Preview Lightroom Edits"), QStringLiteral("toggleLightroomEdits"), Qt::Key_E, Cmd | Opt),
    });
}

void Builder::toolsMenu()
{
    QList<QAction *> items{
        item(QStringLiteral("Adjust Capture Dates and Times..."), QStringLiteral("toolTimes")),
        item(QStringLiteral("Camera Clock (QR)..."), QStringLiteral("toolClock")),
        item(QStringLiteral("Sync Camera Clocks..."), QStringLiteral("toolSyncClocks")),
        item(QStringLiteral("Write Capture Times into RAW Files..."), QStringLiteral("toolWriteRawTimes")),
        item(QStringLiteral("Put Back Camera Times in RAW Files..."), QStringLiteral("toolPutBackRawTimes")),
        item(QStringLiteral("Change Resolution..."), QStringLiteral("toolResolution")),
        item(QStringLiteral("Convert RAW to DNG..."), QStringLiteral("toolDNG")),
        sub(QStringLiteral("Remap"), {
            item(QStringLiteral("Color Class to Rating..."), QStringLiteral("toolRemapToRating")),
            item(QStringLiteral("Rating to Color Class..."), QStringLiteral("toolRemapToClass")),
        }),
        item(QStringLiteral("Update IPTC/XMP"), QStringLiteral("toolUpdate")),
        item(QStringLiteral("Apply Rotation to JPEGs..."), QStringLiteral("toolApplyRotation")),
        item(QStringLiteral("Trim Data After End of JPEGs"), QStringLiteral("toolTrim")),
        item(QStringLiteral("Embed ICC Profile into JPEGs"), QStringLiteral("toolICC")),
        item(QStringLiteral("Extract JPEG Previews from RAW Photos"), QStringLiteral("toolExtract")),
        item(QStringLiteral("Delete Metadata..."), QStringLiteral("toolDeleteMeta")),
        item(QStringLiteral("Remove Crops"), QStringLiteral("toolRemoveCrops")),
        item(QStringLiteral("Reverse Geocode"), QStringLiteral("toolGeocode")),
        separator(),
        item(QStringLiteral("Content Credentials Certificate..."), QStringLiteral("showCredentialsCertificate")),
        separator(),
        item(QStringLiteral("Import GPS Coordinates..."), QStringLiteral("toolGPX")),
        item(QStringLiteral("Set GPS Coordinates..."), QStringLiteral("toolSetGPS")),
    };
    menu(QStringLiteral("Tools"), items);
}

void Builder::windowMenu()
{
    menu(QStringLiteral("Window"), {
        item(QStringLiteral("Home"), QStringLiteral("showHome"), Qt::Key_H, Cmd | Shift),
        separator(),
        item(QStringLiteral("Minimize"), QStringLiteral("performMiniaturize")),
        item(QStringLiteral("Enter Full Screen"), QStringLiteral("toggleFullScreen"), Qt::Key_F, CmdCtl),
        item(QStringLiteral("Bare Full Screen (Preview)"), QStringLiteral("bareFullScreen")),
        separator(),
        item(QStringLiteral("Select Next Tab"), QStringLiteral("nextTab"), Qt::Key_BracketRight, Cmd | Shift),
        item(QStringLiteral("Select Previous Tab"), QStringLiteral("previousTab"), Qt::Key_BracketLeft, Cmd | Shift),
    });
}

void Builder::helpMenu()
{
    menu(QStringLiteral("Help"), {
        item(QStringLiteral("Welcome to Korvelo"), QStringLiteral("showWelcome")),
        item(QStringLiteral("Event Guide (PDF)"), QStringLiteral("showGuide")),
        separator(),
        item(QStringLiteral("Email Support\u2026"), QStringLiteral("emailSupport")),
        item(QStringLiteral("Korvelo Website"), QStringLiteral("openSite")),
        item(QStringLiteral("What's New in Korvelo"), QStringLiteral("openWhatsNew")),
    });
}

} // namespace

QMenuBar *MainMenu::build(const Inputs &inputs)
{
    // Before the bar exists: Qt keeps the reading it makes of a menu bar at its first event.
    MenuAccess::install();
    auto *bar = new QMenuBar;
    bar->setAccessibleName(QStringLiteral("Main menu"));
    Builder builder(inputs, bar);
    builder.applicationMenu();
    builder.fileMenu();
    builder.editMenu();
    builder.findMenu();
    builder.imageMenu();
    builder.viewMenu();
    builder.toolsMenu();
    builder.windowMenu();
    builder.helpMenu();
    return bar;
}

QMenu *MainMenu::menu(const QMenuBar &bar, const QString &title)
{
    for (QAction *action : bar.actions())
        if (action->menu() && action->menu()->title() == title)
            return action->menu();
    return nullptr;
}
