#include "Korvelo/KeyboardShortcuts/MenuShortcuts.h"

#include "Platform/Settings/Defaults.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace MenuShortcuts {
namespace {

const QString separator = QStringLiteral(" › ");

// The bar's property holding the built-in shortcuts: path to stored form ("" for none).
constexpr const char *originalsProperty = "korveloMenuShortcutOriginals";

// Commands that moved to another menu, former path first; the trailing dots are three
// full stops.
struct Move
{
    QString former;
    QString present;
};
const QList<Move> &moved()
{
    static const QList<Move> table = {
        {QStringLiteral("Edit › Find..."), QStringLiteral("Find › Find...")},
        {QStringLiteral("Edit › Find and Replace..."), QStringLiteral("Find › Find and Replace...")},
        {QStringLiteral("Edit › Find Words in Photos..."), QStringLiteral("Find › Find Words in Photos...")},
        {QStringLiteral("Image › People..."), QStringLiteral("Find › Find People...")},
    };
    return table;
}

void walk(const QMenu &menu, const QString &prefix, QList<Command> &commands)
{
    for (QAction *item : menu.actions()) {
        if (item->isSeparator() || item->text().isEmpty())
            continue;
        const QString path = prefix.isEmpty() ? item->text() : prefix + separator + item->text();
        if (const QMenu *submenu = item->menu())
            walk(*submenu, path, commands);
        else
            commands.append({path, item});
    }
}

bool isDictionaryOfTexts(const QVariantMap &dictionary)
{
    return std::all_of(dictionary.cbegin(), dictionary.cend(),
                       [](const QVariant &value) { return value.typeId() == QMetaType::QString; });
}

void storeOverrides(const QVariantMap &stored)
{
    Defaults::standard().setValue(overridesSetting, stored);
}

// Carries overrides stored under former paths over to the present ones, where none is
// stored yet; true when a former path was found.
bool migrate(QVariantMap &stored)
{
    bool found = false;
    for (const Move &move : moved()) {
        if (!stored.contains(move.former))
            continue;
        found = true;
        const QVariant value = stored.take(move.former);
        if (!stored.contains(move.present))
            stored.insert(move.present, value);
    }
    return found;
}

QVariantMap originals(const QMenuBar &bar)
{
    return bar.property(originalsProperty).toMap();
}

// The shortcut an item carries now.
std::optional<Key> present(const QAction &item)
{
    const QKeySequence laid = item.shortcut();
    if (laid.isEmpty())
        return std::nullopt;
    return Key::fromCombination(laid[0]);
}

// Remembers the shortcut of every command seen for the first time.
QVariantMap rememberOriginals(QMenuBar &bar, const QList<Command> &commands)
{
    QVariantMap remembered = originals(bar);
    const qsizetype before = remembered.size();
    for (const Command &command : commands) {
        if (!remembered.contains(command.path))
            remembered.insert(command.path, Key::stored(present(*command.item)));
    }
    if (remembered.size() != before)
        bar.setProperty(originalsProperty, remembered);
    return remembered;
}

std::optional<Key> wanted(const QString &path, const QVariantMap &stored, const QVariantMap &remembered)
{
    if (stored.contains(path))
        return Key::fromStored(stored.value(path).toString());
    return Key::fromStored(remembered.value(path).toString());
}

} // namespace

QList<Command> items(const QMenuBar *bar)
{
    QList<Command> commands;
    if (!bar)
        return commands;
    for (QAction *top : bar->actions()) {
        if (const QMenu *menu = top->menu())
            walk(*menu, menu->title(), commands);
    }
    return commands;
}

void apply(QMenuBar *bar)
{
    QVariantMap stored = overrides();
    if (migrate(stored))
        storeOverrides(stored);
    if (!bar)
        return;
    const QList<Command> commands = items(bar);
    const QVariantMap remembered = rememberOriginals(*bar, commands);

    QList<std::pair<QAction *, QKeySequence>> changes;
    for (const Command &command : commands) {
        const std::optional<Key> shortcut = wanted(command.path, stored, remembered);
        if (shortcut != present(*command.item))
            changes.append({command.item, shortcut ? shortcut->sequence() : QKeySequence()});
    }
    // Clearing every changed item before giving any its new shortcut keeps two items from
    // ever sharing one, which would make Qt refuse both as ambiguous.
    for (const auto &[item, sequence] : changes)
        item->setShortcut(QKeySequence());
    for (const auto &[item, sequence] : changes)
        item->setShortcut(sequence);
}

std::optional<Key> shortcut(const QMenuBar *bar, const QString &path)
{
    const QVariantMap stored = overrides();
    if (stored.contains(path))
        return Key::fromStored(stored.value(path).toString());
    if (!bar)
        return std::nullopt;
    return Key::fromStored(originals(*bar).value(path).toString());
}

std::optional<QString> set(QMenuBar *bar, const QString &path, const std::optional<Key> &key)
{
    QVariantMap working = overrides();
    std::optional<QString> taken;
    if (key) {
        for (const Command &command : items(bar)) {
            if (command.path != path && shortcut(bar, command.path) == key) {
                working.insert(command.path, QString());
                taken = command.path;
            }
        }
    }
    working.insert(path, Key::stored(key));
    if (bar) {
        const QVariantMap remembered = originals(*bar);
        if (remembered.contains(path) && Key::fromStored(remembered.value(path).toString()) == key)
            working.remove(path);
    }
    storeOverrides(working);
    apply(bar);
    return taken;
}

void reset(QMenuBar *bar, const QString &path)
{
    QVariantMap stored = overrides();
    stored.remove(path);
    storeOverrides(stored);
    apply(bar);
}

QVariantMap overrides()
{
    const std::optional<QVariantMap> stored = Defaults::standard().dictionaryValue(overridesSetting);
    if (!stored || !isDictionaryOfTexts(*stored))
        return {};
    return *stored;
}

QMap<QString, QVariantMap> sets()
{
    const std::optional<QVariantMap> stored = Defaults::standard().dictionaryValue(setsSetting);
    if (!stored)
        return {};
    QMap<QString, QVariantMap> named;
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
        if (it.value().typeId() != QMetaType::QVariantMap || !isDictionaryOfTexts(it.value().toMap()))
            return {};
        named.insert(it.key(), it.value().toMap());
    }
    return named;
}

} // namespace MenuShortcuts
