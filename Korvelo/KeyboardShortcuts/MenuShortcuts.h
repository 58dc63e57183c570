#pragma once

#include <QKeyCombination>
#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>

class QAction;
class QMenuBar;

// The user's own shortcuts for the commands of a menu bar. A command is named by its path:
// its menu's title, the titles of the submenus on the way down and its own title, joined
// by " › " ("Find › Find People..."). Overrides are kept by path in "menuShortcuts", named
// sets of them in "menuShortcutSets"; a path with no override keeps the shortcut the
// command was built with.
//
// The stored values keep the form of the settings the program has always written and reads
// back: the modifier bits of the desktop the shortcuts were designed on, a bar, then the
// key ("1048576|e" is Command with e; "" is no shortcut). Command, Option, Control and
// Shift are laid on the QActions as Ctrl, Alt, Meta and Shift, and that desktop's
// function-key characters (U+F700 …) as Qt's keys; a command's built-in shortcut is read
// back from its QAction the same way. So a user's stored Control shortcut stays on Meta,
// as chosen, while the menu gives its own Control shortcuts other keys (MainMenu).
//
// The built-in shortcuts are remembered on the menu bar itself, by the first apply() that
// sees each command, so they last as long as the menu whose code gave them.
//
// Failures are silent: a missing or wrongly shaped setting counts as empty, an override
// that can't be read gives its command no shortcut and stays stored until the user sets
// or resets that command, overrides of commands that no longer exist are kept and ignored.
//
// Main thread only.
namespace MenuShortcuts {

// The settings.
inline const QString overridesSetting = QStringLiteral("menuShortcuts");
inline const QString setsSetting = QStringLiteral("menuShortcutSets");

// The modifier bits of the stored form.
inline constexpr quint32 shiftBit = 0x20000;
inline constexpr quint32 controlBit = 0x40000;
inline constexpr quint32 optionBit = 0x80000;
inline constexpr quint32 commandBit = 0x100000;
// The bits a shortcut keeps.
inline constexpr quint32 modifierMask = shiftBit | controlBit | optionBit | commandBit;

// One shortcut: the key in lower case (a letter, digit or sign, or a function-key
// character) and the modifier bits.
struct Key
{
    QString key;
    quint32 mods = 0;

    bool operator==(const Key &) const = default;

    // The shortcut as Qt writes it for the user ("Ctrl+Shift+E"); a key Qt can't name is
    // written by keyName() after the modifiers.
    QString text() const;
    // The shortcut as laid on a QAction; empty when the key is empty or names no Qt key.
    QKeySequence sequence() const;
    // The key of a Qt key press or sequence; none for a key without a character (a
    // modifier alone, a media key).
    static std::optional<Key> fromCombination(QKeyCombination combination);
    // The stored form of a shortcut, "" for none.
    static QString stored(const std::optional<Key> &key);
    // An override value read back: none for "", for a value without a bar and for one
    // whose part before the first bar is empty or not a whole decimal number.
    static std::optional<Key> fromStored(const QString &value);
};

// A command of the menu and the item that carries it.
struct Command
{
    QString path;
    QAction *item = nullptr;
};

// Every command of the bar, in menu order: the bar's menus left to right, their items top
// to bottom, submenus depth first. Separators, untitled items and submenu holders are not
// commands; hidden items are. Empty without a bar.
QList<Command> items(const QMenuBar *bar);

// Moves overrides stored under former paths, remembers the built-in shortcut of each
// command seen for the first time, and lays on every command the shortcut that
// shortcut() gives. Items that already carry it are not touched, and every changed item
// is cleared before any is given its new shortcut, so no two share one on the way.
void apply(QMenuBar *bar);

// The shortcut the command should carry: its override, else its built-in one; none for a
// command apply() has never seen.
std::optional<Key> shortcut(const QMenuBar *bar, const QString &path);

// Gives the command `key` (none: no shortcut), taking it from every other command that
// has it, stores the change and applies it. Choosing the built-in shortcut leaves no
// override. Returns the path of the command that lost the shortcut (the last in menu
// order when several had it).
std::optional<QString> set(QMenuBar *bar, const QString &path, const std::optional<Key> &key);

// Drops the command's override and applies the built-in shortcut again, even when another
// command has meanwhile been given it.
void reset(QMenuBar *bar, const QString &path);

// The stored overrides; empty when the setting is missing or not a dictionary of texts.
QVariantMap overrides();

// The named sets, by name in plain text order; empty when the setting is missing or not a
// dictionary of override dictionaries.
QMap<QString, QVariantMap> sets();

// The display name of a key by its first character: "↩", "⌫", "Space", the arrows, F1 to
// F35 for U+F704 to U+F726, else the whole text in upper case.
QString keyName(const QString &key);

} // namespace MenuShortcuts
