/*
 * Assembles the right-click menu from a snapshot of inputs. A short-lived Builder makes nearly
 * every item the same way: it pairs a title with a command name and an optional number, connects
 * the trigger to the caller's send function, and greys the item when a reason against the command
 * is given. The rating, class and edit submenus are filled by helpers that share that Builder.
 * Nothing is executed here; a chosen item is only handed to send.
 */
#include "Korvelo/MainWindow/PhotoContextMenu.h"

#include "Korvelo/Common/Appearance/ColorClassSwatches.h"
#include "Korvelo/Common/Controls/CommandAction.h"
#include "Korvelo/Common/Appearance/Symbols.h"
#include "Korvelo/Common/Controls/Unavailable.h"
#include "Korvelo/MainWindow/EditInMenu.h"

#include <QIcon>
#include <QKeySequence>
#include <QMenu>

namespace {

using Send = std::function<void(CommandAction &)>;
using WhyUnavailable = std::function<std::optional<QString>(const QString &command)>;

constexpr QSizeF iconSize(16, 16);

// The program's own drawing where it has the symbol, so a desktop without an icon theme
// still shows it.
QIcon drawn(Symbols::Symbol symbol, const QMenu &menu)
{
    // The symbol is painted in the menu's own text colour and pixel ratio, so it suits light and
    // dark palettes and stays sharp on a scaled display.
    return QIcon(Symbols::pixmap(symbol, iconSize, menu.palette().color(QPalette::Text), menu.devicePixelRatioF()));
}

QIcon themed(const QString &name)
{
    // The inner look-up supplies the fallback: "folder" is tried first, then "folder-symbolic".
    // With neither in the theme the icon is null and the item shows its title alone.
    return QIcon::fromTheme(name, QIcon::fromTheme(name + QStringLiteral("-symbolic")));
}

// Adds command items to one menu and its submenus. It holds the menu by reference, so it must not
// outlive it, while the functions are its own copies. The items do not depend on the Builder once
// made, which lets it go out of scope before the menu is opened.
class Builder
{
public:
    Builder(QMenu &menu, Send send, WhyUnavailable whyUnavailable = {})
        : m_menu(menu)
        , m_send(std::move(send))
        , m_whyUnavailable(std::move(whyUnavailable))
    {
        // A greyed item says why in its tool tip.
        m_menu.setToolTipsVisible(true);
    }

    // `tag` carries the command's number, such as the stars or the class, so that several items
    // can share one command name. With `into` the item lands in that submenu instead of the main
    // menu.
    CommandAction *item(const QString &title, const QString &command, const QIcon &icon = {}, int tag = 0,
                        QMenu *into = nullptr)
    {
        QMenu &menu = into ? *into : m_menu;
        auto *action = new CommandAction(title, command, tag, &menu);
        action->setIcon(icon);
        // The handler runs when the user picks the item, long after the Builder is gone, so it
        // captures a copy of the function and not the member.
        const Send send = m_send;
        // With the action as the context object, the connection ends together with the action its
        // handler points to.
        QObject::connect(action, &QAction::triggered, action, [send, action] {
            if (send)
                send(*action);
        });
        // The reason is asked for once, while the item is being made; a command that becomes
        // available later is not ungreyed in an open menu.
        if (m_whyUnavailable)
            if (const std::optional<QString> why = m_whyUnavailable(command))
                Unavailable::mark(*action, why);
        menu.addAction(action);
        return action;
    }

    QMenu *sub(const QString &title, const QIcon &icon) { return m_menu.addMenu(icon, title); }

    QMenu &menu() { return m_menu; }
    const Send &send() const { return m_send; }

private:
    QMenu &m_menu;
    Send m_send;
    WhyUnavailable m_whyUnavailable;
};

QString starTitle(int n)
{
    // Repeats the black star n times before the count: 3 gives three stars and " 3 Stars", while 1
    // takes the singular.
    return QString(n, QChar(0x2605)) + (n == 1 ? QStringLiteral(" 1 Star") : QStringLiteral(" %1 Stars").arg(n));
}

void ratingItems(Builder &builder)
{
    QMenu *ratings = builder.sub(QStringLiteral("Rating"), themed(QStringLiteral("starred")));
    for (int n = 5; n >= 1; --n)
        builder.item(starTitle(n), QStringLiteral("setRating"), {}, n, ratings);
    // Tag 0 stands for no rating, beside 1 to 5 for the stars.
    builder.item(QStringLiteral("Unrated"), QStringLiteral("setRating"), {}, 0, ratings);
}

void classItems(Builder &builder, const PhotoContextMenu::Inputs &inputs)
{
    QMenu *classes = builder.sub(QStringLiteral("Color Class"), themed(QStringLiteral("color-select")));
    const qreal ratio = builder.menu().devicePixelRatioF();
    for (int n = 1; n <= 8; ++n) {
        const std::optional<QString> name = inputs.classes.name(n);
        // A class without a name, or with an empty one, is titled by its number, so its item is
        // not left blank.
        const QString title = name && !name->isEmpty() ? *name : QString::number(n);
        QIcon swatch;
        // Class n has its colour at index n - 1, so class 8 needs a list of at least eight;
        // classes past the end of a shorter list get no swatch. The mask keeps the lower 24 bits
        // of the QRgb value, red, green and blue, and drops the alpha byte: 0xFF3366CC becomes
        // 0x3366CC.
        if (n <= inputs.swatches.size())
            swatch = QIcon(QPixmap::fromImage(
                ColorClassSwatches::swatchImage(int(inputs.swatches.at(n - 1).rgb() & 0xFFFFFF), QSize(14, 10), ratio)));
        builder.item(title, QStringLiteral("setClass"), swatch, n, classes);
    }
    builder.item(QStringLiteral("None"), QStringLiteral("setClass"), {}, 0, classes);
}

void editItems(Builder &builder, const PhotoContextMenu::Inputs &inputs)
{
    // The key shows as a hint only: a second Ctrl+E beside the main menu's would make the
    // key ambiguous while this menu is open.
    const QString hint = QKeySequence(Qt::CTRL | Qt::Key_E).toString(QKeySequence::NativeText);
    // QMenu shows the text after a tab in the shortcut column, which gives the look of a shortcut
    // without registering one.
    builder.item(PhotoContextMenu::editTitle(inputs.operationPhotos, inputs.preferredEditorName) + QLatin1Char('\t') + hint,
                 QStringLiteral("editPhotos"), themed(QStringLiteral("document-edit")));
    QMenu *editIn = builder.sub(QStringLiteral("Edit in"), themed(QStringLiteral("applications-graphics")));
    EditInMenu::fill(*editIn, inputs.editors, inputs.preferredEditor, QStringLiteral("No app can open this photo"),
                     builder.send());
}

} // namespace

QString PhotoContextMenu::pasteTitle(int count)
{
    return QStringLiteral("Paste %1 File%2 Here").arg(count).arg(count == 1 ? "" : "s");
}

QString PhotoContextMenu::editTitle(int photos, const std::optional<QString> &editorName)
{
    // The count appears from 2 photos on, so 0 and 1 both read "Edit": editTitle(1, none) is
    // "Edit", and editTitle(4, none) is "Edit 4 Photos".
    const QString edit = photos < 2 ? QStringLiteral("Edit") : QStringLiteral("Edit %1 Photos").arg(photos);
    return editorName ? edit + QStringLiteral(" in ") + *editorName : edit;
}

QMenu *PhotoContextMenu::build(const Inputs &inputs)
{
    auto *menu = new QMenu;
    menu->setAccessibleName(QStringLiteral("Photo menu"));
    Builder builder(*menu, inputs.send, inputs.whyUnavailable);
    // The loupe's menu is about a single photo, so its header says "1 photo" even if `targets` is
    // larger.
    const bool one = inputs.addressesLoupe || inputs.targets < 2;
    // A disabled action serves as the header: it can be read but not chosen, and it sends no
    // command.
    menu->addAction(one ? QStringLiteral("1 photo") : QStringLiteral("%1 photos").arg(inputs.targets))->setEnabled(false);
    ratingItems(builder);
    classItems(builder, inputs);
    builder.item(QStringLiteral("Tag"), QStringLiteral("tagPhotos"), drawn(Symbols::Symbol::TickedBox, *menu));
    builder.item(QStringLiteral("Untag"), QStringLiteral("untagPhotos"), drawn(Symbols::Symbol::Box, *menu));
    menu->addSeparator();
    builder.item(QStringLiteral("Rotate Left"), QStringLiteral("rotateCCW"), drawn(Symbols::Symbol::RotateLeft, *menu));
    builder.item(QStringLiteral("Rotate Right"), QStringLiteral("rotateCW"), drawn(Symbols::Symbol::RotateRight, *menu));
    menu->addSeparator();
    builder.item(QStringLiteral("Show in File Manager"), QStringLiteral("showInFinder"), themed(QStringLiteral("folder")));
    builder.item(QStringLiteral("Refresh"), QStringLiteral("rescan"), themed(QStringLiteral("view-refresh")));
    editItems(builder, inputs);
    builder.item(QStringLiteral("Copy Files"), QStringLiteral("copyFiles"), themed(QStringLiteral("edit-copy")));
    if (inputs.pasteCount >= 1)
        builder.item(pasteTitle(inputs.pasteCount), QStringLiteral("paste"), themed(QStringLiteral("edit-paste")));
    builder.item(QStringLiteral("Copy/Move Photos\u2026"), QStringLiteral("copyMovePhotos"), themed(QStringLiteral("folder-new")));
    builder.item(QStringLiteral("Copy to Selects\u2026"), QStringLiteral("copyToSelects"), themed(QStringLiteral("starred")));
    builder.item(QStringLiteral("Send to Live-Requests\u2026"), QStringLiteral("sendToLiveRequests"),
                 drawn(Symbols::Symbol::PaperPlane, *menu));
    // Two levels of optional are told apart here. An unset outer one leaves the item out; a set
    // outer one with no name inside gives "Not This Person"; with a name inside, the name follows
    // "Not ".
    if (inputs.person)
        builder.item(QStringLiteral("Not ") + inputs.person->value_or(QStringLiteral("This Person")),
                     QStringLiteral("notThisPerson"), themed(QStringLiteral("avatar-default")));
    builder.item(QStringLiteral("Rename Photos\u2026"), QStringLiteral("renamePhotos"), drawn(Symbols::Symbol::Pencil, *menu));
    menu->addSeparator();
    builder.item(QStringLiteral("Save Photos As\u2026"), QStringLiteral("saveAs"), themed(QStringLiteral("document-save-as")));
    builder.item(QStringLiteral("Space Saver\u2026"), QStringLiteral("spaceSaverSelected"), themed(QStringLiteral("zoom-fit-best")));
    builder.item(QStringLiteral("Export\u2026"), QStringLiteral("exportPhotos"), themed(QStringLiteral("document-send")));
    builder.item(QStringLiteral("Send via Email\u2026"), QStringLiteral("emailPhotos"), themed(QStringLiteral("mail-message-new")));
    builder.item(QStringLiteral("Share\u2026"), QStringLiteral("sharePhotos"), themed(QStringLiteral("emblem-shared")));
    builder.item(QStringLiteral("Share for Social Media\u2026"), QStringLiteral("shareForSocial"), drawn(Symbols::Symbol::Crop, *menu));
    builder.item(QStringLiteral("Upload\u2026"), QStringLiteral("uploadPhotos"), themed(QStringLiteral("network-server")));
    builder.item(QStringLiteral("Print\u2026"), QStringLiteral("printPhotos"), themed(QStringLiteral("document-print")));
    menu->addSeparator();
    builder.item(QStringLiteral("Metadata Info\u2026"), QStringLiteral("showInfo"), drawn(Symbols::Symbol::Info, *menu));
    builder.item(QStringLiteral("Apply Metadata Template"), QStringLiteral("applyTemplate"), themed(QStringLiteral("insert-text")));
    menu->addSeparator();
    builder.item(QStringLiteral("Move to Trash\u2026"), QStringLiteral("deletePhotos"), themed(QStringLiteral("user-trash")));
    return menu;
}

QMenu *PhotoContextMenu::pasteOnly(int pasteCount, const std::function<void(CommandAction &)> &send)
{
    // Callers must be ready for a null menu, which spares the user an empty popup.
    if (pasteCount < 1)
        return nullptr;
    auto *menu = new QMenu;
    menu->setAccessibleName(QStringLiteral("Photo menu"));
    // The Builder is a temporary that ends with this statement; the item works on, because its
    // handler has its own copy of `send`. No reason function is passed, so the item is not greyed.
    Builder(*menu, send).item(pasteTitle(pasteCount), QStringLiteral("paste"), themed(QStringLiteral("edit-paste")));
    return menu;
}
