/*
 * Turns a symbol's name into a picture in one colour, for a given size and device ratio. A
 * button's icon is wrapped around a tinted pixmap, which is requested from a long-lived
 * TintedPixmaps store together with a callback that can draw it. The drawing step prefers the
 * program's own shape and otherwise recolours the theme's icon, found by trying a list of
 * candidate names in order. When nothing suitable turns up, a null icon or pixmap is handed back
 * along the same path, so callers test for null and not for an error.
 */
#include "Korvelo/SheetChrome/BarSymbols.h"

#include "Korvelo/Common/Appearance/Symbols.h"
#include "Korvelo/Common/Appearance/TintedPixmaps.h"

#include <QHash>
#include <QPainter>

#include <optional>

namespace BarSymbols {

namespace {

// Freedesktop icon names standing in for each symbol, best first.
QStringList themeNames(const QString &symbol)
{
    // Built on the first call and shared by later ones. The order inside each list matters,
    // because icon() stops at the first name the theme has: "key.fill" becomes "changes-prevent"
    // only in a theme without either form of "dialog-password".
    static const QHash<QString, QStringList> names = {
        {QStringLiteral("folder.fill"), {QStringLiteral("folder")}},
        {QStringLiteral("cursorarrow"), {QStringLiteral("edit-select"), QStringLiteral("input-mouse")}},
        {QStringLiteral("magnifyingglass"), {QStringLiteral("edit-find"), QStringLiteral("zoom-in")}},
        {QStringLiteral("square.and.arrow.up"), {QStringLiteral("document-send"), QStringLiteral("emblem-shared")}},
        {QStringLiteral("slider.horizontal.3"), {QStringLiteral("configure"), QStringLiteral("preferences-system")}},
        {QStringLiteral("key.fill"), {QStringLiteral("dialog-password"), QStringLiteral("changes-prevent")}},
        {QStringLiteral("key.slash"), {QStringLiteral("changes-allow"), QStringLiteral("security-low")}},
        {QStringLiteral("chevron.left"), {QStringLiteral("go-previous")}},
        {QStringLiteral("chevron.right"), {QStringLiteral("go-next")}},
        {QStringLiteral("plus.square"), {QStringLiteral("list-add")}},
        {QStringLiteral("minus.square"), {QStringLiteral("list-remove")}},
        {QStringLiteral("minus.circle"), {QStringLiteral("list-remove"), QStringLiteral("edit-delete")}},
        {QStringLiteral("rotate.left"), {QStringLiteral("object-rotate-left")}},
        {QStringLiteral("rotate.right"), {QStringLiteral("object-rotate-right")}},
        {QStringLiteral("info.circle"), {QStringLiteral("dialog-information"), QStringLiteral("help-about")}},
        {QStringLiteral("pencil"), {QStringLiteral("document-edit"), QStringLiteral("edit-entry")}},
        {QStringLiteral("doc.on.doc"), {QStringLiteral("edit-copy")}},
        {QStringLiteral("trash"), {QStringLiteral("user-trash"), QStringLiteral("edit-delete")}},
        {QStringLiteral("arrow.left.arrow.right"), {QStringLiteral("object-flip-horizontal")}},
        {QStringLiteral("sidebar.squares.left"), {QStringLiteral("view-restore"), QStringLiteral("view-split-left-right")}},
        {QStringLiteral("arrow.up.left.and.arrow.down.right"), {QStringLiteral("view-fullscreen")}},
        {QStringLiteral("rectangle"), {QStringLiteral("view-preview"), QStringLiteral("image-x-generic")}},
        {QStringLiteral("rectangle.split.2x1"), {QStringLiteral("view-split-left-right"), QStringLiteral("view-dual")}},
        {QStringLiteral("rectangle.split.1x2"),
         {QStringLiteral("view-split-top-bottom"), QStringLiteral("view-continuous")}},
        {QStringLiteral("person.2"), {QStringLiteral("system-users"), QStringLiteral("avatar-default")}},
        {QStringLiteral("text.magnifyingglass"), {QStringLiteral("edit-find"), QStringLiteral("system-search")}},
        {QStringLiteral("xmark"), {QStringLiteral("window-close"), QStringLiteral("dialog-close")}},
        {QStringLiteral("sdcard.fill"), {QStringLiteral("media-flash"), QStringLiteral("drive-removable-media")}},
        {QStringLiteral("star.fill"), {QStringLiteral("starred"), QStringLiteral("emblem-favorite")}},
        {QStringLiteral("gearshape.fill"), {QStringLiteral("preferences-system"), QStringLiteral("emblem-system")}},
        {QStringLiteral("square.grid.3x3.fill"), {QStringLiteral("view-app-grid"), QStringLiteral("view-grid")}},
        {QStringLiteral("arrow.up.forward.app.fill"), {QStringLiteral("system-run"), QStringLiteral("application-x-executable")}},
        {QStringLiteral("tag.fill"), {QStringLiteral("tag"), QStringLiteral("bookmark-new")}},
        {QStringLiteral("eye.fill"), {QStringLiteral("view-reveal"), QStringLiteral("view-visible")}},
        {QStringLiteral("internaldrive.fill"), {QStringLiteral("drive-harddisk")}},
        {QStringLiteral("accessibility"), {QStringLiteral("preferences-desktop-accessibility")}},
        {QStringLiteral("keyboard.fill"), {QStringLiteral("input-keyboard")}},
        {QStringLiteral("square.and.arrow.up.fill"), {QStringLiteral("document-send"), QStringLiteral("emblem-shared")}},
        {QStringLiteral("envelope.fill"), {QStringLiteral("mail-unread"), QStringLiteral("mail-message-new")}},
        {QStringLiteral("person.2.fill"), {QStringLiteral("system-users"), QStringLiteral("avatar-default")}},
        {QStringLiteral("square.and.arrow.down.fill"), {QStringLiteral("document-save"), QStringLiteral("go-down")}},
        {QStringLiteral("xmark.circle.fill"), {QStringLiteral("edit-clear"), QStringLiteral("window-close")}},
        {QStringLiteral("square.grid.3x3"), {QStringLiteral("view-grid"), QStringLiteral("view-app-grid")}},
        {QStringLiteral("calendar.badge.plus"), {QStringLiteral("appointment-new"), QStringLiteral("x-office-calendar")}},
        {QStringLiteral("heart"), {QStringLiteral("emblem-favorite")}},
        {QStringLiteral("externaldrive.badge.checkmark"), {QStringLiteral("drive-harddisk")}},
        {QStringLiteral("clock.badge.checkmark"), {QStringLiteral("preferences-system-time"), QStringLiteral("appointment-soon")}},
        {QStringLiteral("sdcard"), {QStringLiteral("media-flash"), QStringLiteral("drive-removable-media")}},
        {QStringLiteral("video"), {QStringLiteral("camera-video"), QStringLiteral("video-x-generic")}},
        {QStringLiteral("gearshape"), {QStringLiteral("preferences-system"), QStringLiteral("configure")}},
    };
    // A symbol missing from the table gives an empty list, so the loop in icon() has nothing to
    // try and the result is a null icon.
    return names.value(symbol);
}

// The program's own drawing of the symbols its Home screen and the Settings window's pages
// show, whatever the desktop's theme holds.
std::optional<Symbols::Symbol> drawnSymbol(const QString &symbol)
{
    using Symbols::Symbol;
    // Several names may share a drawing, as "gearshape" and "gearshape.fill" do. For a symbol
    // listed here render() never consults the theme, yet icon() still does, so its entry in
    // themeNames() keeps its use. Adding a symbol here therefore changes what tinted() shows but
    // not what icon() returns.
    static const QHash<QString, Symbol> drawings = {
        {QStringLiteral("square.grid.3x3"), Symbol::Grid},
        {QStringLiteral("calendar.badge.plus"), Symbol::Calendar},
        {QStringLiteral("heart"), Symbol::Heart},
        {QStringLiteral("externaldrive.badge.checkmark"), Symbol::ExternalDrive},
        {QStringLiteral("clock.badge.checkmark"), Symbol::Clock},
        {QStringLiteral("sdcard"), Symbol::MemoryCard},
        {QStringLiteral("video"), Symbol::VideoCamera},
        {QStringLiteral("gearshape"), Symbol::Gear},
        {QStringLiteral("gearshape.fill"), Symbol::Gear},
        {QStringLiteral("folder.fill"), Symbol::Folder},
        {QStringLiteral("square.grid.3x3.fill"), Symbol::Grid},
    };
    // A lookup with constFind() keeps "not listed" apart from a real drawing; value() would answer
    // a missing key with the enum's zero value, which could pass for a symbol.
    const auto found = drawings.constFind(symbol);
    // The found value is wrapped explicitly because the two branches of the conditional need a
    // common type, which std::nullopt and a bare Symbol don't have.
    return found == drawings.constEnd() ? std::nullopt : std::optional(*found);
}

} // namespace

// Both forms of one candidate are tried before the next candidate. For "trash" the order is
// "user-trash", "user-trash-symbolic", "edit-delete", "edit-delete-symbolic", so the symbolic form
// of a better name wins over the plain form of a lesser one.
QIcon icon(const QString &symbol)
{
    // Newer themes (Adwaita from 43 on) ship many actions only in their "-symbolic" form,
    // which suits a tinted symbol as well.
    for (const QString &name : themeNames(symbol)) {
        for (const QString &variant : {name, name + QStringLiteral("-symbolic")}) {
            // Asking first lets a missing name pass on to the next candidate, where returning
            // fromTheme() straight away would end the search at the first one.
            if (QIcon::hasThemeIcon(variant))
                return QIcon::fromTheme(variant);
        }
    }
    // Reached for an unknown symbol as well as for one whose candidates are all missing from the
    // theme; the caller can't tell the two apart.
    return {};
}

namespace {

// Does the work behind tinted(), which passes it on as a callback. The program's own drawing
// receives the exact fractional size, while the theme's icon is requested at the size rounded to
// whole units, so 15.5 becomes 16.
QPixmap render(const QString &symbol, QSizeF size, const QColor &colour, qreal ratio)
{
    // The program's own drawing first: a theme may stand a placeholder in for an icon it
    // lacks.
    if (const std::optional<Symbols::Symbol> drawn = drawnSymbol(symbol))
        return Symbols::pixmap(*drawn, size, colour, ratio);
    const QIcon source = icon(symbol);
    // The size is in logical units and the ratio scales it: 16 by 16 at ratio 2 asks for 32 by 32
    // device pixels. An icon may supply less than that, so later steps must measure the pixmap
    // itself.
    QPixmap pixmap = source.isNull() ? QPixmap() : source.pixmap(size.toSize(), ratio);
    // A picture with nothing to see is reported as null too, which leaves callers a single test.
    // It also has to come before the painter, which can't paint on a null pixmap.
    if (pixmap.isNull() || Symbols::blank(pixmap))
        return QPixmap();
    QPainter painter(&pixmap);
    // Keeps the icon's shape and coverage, replaces its colours.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The painter works in logical units, so the device size is divided by the ratio: 32 pixels at
    // ratio 2 are covered by a rectangle 16 wide. Using the pixmap's own size and not the
    // requested one keeps the fill right for a smaller icon.
    painter.fillRect(QRectF(QPointF(), QSizeF(pixmap.size()) / pixmap.devicePixelRatio()), colour);
    return pixmap;
}

} // namespace

QPixmap tinted(const QString &symbol, QSizeF size, const QColor &colour, qreal ratio)
{
    // One store serves every caller for the rest of the run, so whatever a picture depends on has
    // to be part of the request: symbol and theme go into the text key, while size, colour and
    // ratio are passed beside it.
    static TintedPixmaps made;
    // Another theme, or the same name found elsewhere, has pictures of its own.
    const QString theme = QIcon::themeName() + u'|' + QIcon::themeSearchPaths().join(u':');
    // With theme "Adwaita" and search paths "/a" and "/b", the key for "trash" is
    // "trash|Adwaita|/a:/b". The callback captures this call's arguments by reference, so it must
    // not be kept and run after this function has returned.
    return made.get(symbol + u'|' + theme, size, colour, ratio, [&] { return render(symbol, size, colour, ratio); });
}

// The icon holds just the one pixmap made here, so a change of size, colour, device ratio or theme
// needs a new call.
QIcon tintedIcon(const QString &symbol, QSizeF size, const QColor &colour, qreal ratio)
{
    const QPixmap pixmap = tinted(symbol, size, colour, ratio);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

} // namespace BarSymbols
