// The user's shortcuts over the program's own main menu: listing the commands, the stored
// form read and written, conflicts taken away, swaps, migrations and damaged settings.
#include "Korvelo/KeyboardShortcuts/MenuShortcuts.h"

#include "Korvelo/Shell/SimpleMenus.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/KeyboardShortcuts/BuiltMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <optional>

namespace {

using MenuShortcuts::Key;

constexpr quint32 command = MenuShortcuts::commandBit;
constexpr quint32 shift = MenuShortcuts::shiftBit;
constexpr quint32 option = MenuShortcuts::optionBit;

class MenuShortcutsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Defaults::standard().remove(MenuShortcuts::overridesSetting);
        Defaults::standard().remove(MenuShortcuts::setsSetting);
        Defaults::standard().remove(SimpleMenus::setting);
    }
    void TearDown() override { Defaults::standard().remove(SimpleMenus::setting); }

    // Builds the menu, laying what is stored by then.
    void build()
    {
        built.emplace();
        bar = &built->bar();
    }
    void store(const QVariantMap &overrides) { Defaults::standard().setValue(MenuShortcuts::overridesSetting, overrides); }
    QVariant stored() const { return Defaults::standard().value(MenuShortcuts::overridesSetting); }
    QKeySequence laid(const QString &path) const { return BuiltMenu::item(*bar, path)->shortcut(); }
    std::optional<Key> shortcut(const QString &path) const { return MenuShortcuts::shortcut(bar, path); }
    QStringList paths() const
    {
        QStringList listed;
        for (const MenuShortcuts::Command &command : MenuShortcuts::items(bar))
            listed.append(command.path);
        return listed;
    }

    std::optional<BuiltMenu::Delegate> built;
    QMenuBar *bar = nullptr;
};

TEST_F(MenuShortcutsTest, ListsEveryCommandInMenuOrderByPath)
{
    build();
    const QStringList listed = paths();

    ASSERT_FALSE(listed.isEmpty());
    EXPECT_EQ(listed.first(), QStringLiteral("Korvelo › About Korvelo"));
    EXPECT_EQ(listed.last().section(QStringLiteral(" › "), 0, 0), QStringLiteral("Help"));
    EXPECT_LT(listed.indexOf(BuiltMenu::findPath), listed.indexOf(BuiltMenu::findKeywordsPath));
    // A submenu's commands are listed under its title, its holder is not.
    EXPECT_TRUE(listed.contains(BuiltMenu::fivePath));
    EXPECT_FALSE(listed.contains(QStringLiteral("Image › Set Rating of Photos")));
    for (const QString &path : listed)
        EXPECT_FALSE(path.endsWith(QStringLiteral(" › "))) << path.toStdString();
    EXPECT_TRUE(MenuShortcuts::items(nullptr).isEmpty());

    // Items the simple menus hide are commands all the same.
    Defaults::standard().setValue(SimpleMenus::setting, true);
    build();
    EXPECT_EQ(paths(), listed);
}

TEST_F(MenuShortcutsTest, BuiltInShortcutsAreLeftUntouchedAndReadInTheStoredForm)
{
    build();
    QAction *emailItem = BuiltMenu::item(*bar, BuiltMenu::emailPath);
    int changes = 0;
    QObject::connect(emailItem, &QAction::changed, [&] { ++changes; });
    MenuShortcuts::apply(bar);

    // Qt's letter keys carry no case: Ctrl+Shift+E is the lower-case e with Shift and
    // Command, the stored form's reading of a menu built with a capital E.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(shortcut(BuiltMenu::emailPath), (Key{QStringLiteral("e"), shift | command}));
    EXPECT_EQ(Key::stored(shortcut(BuiltMenu::emailPath)), QStringLiteral("1179648|e"));
    EXPECT_EQ(shortcut(BuiltMenu::emailPath)->text(), QStringLiteral("Ctrl+Shift+E"));
    EXPECT_EQ(shortcut(BuiltMenu::structuredPath), (Key{QStringLiteral("k"), option | command}));
    EXPECT_EQ(shortcut(BuiltMenu::fivePath), (Key{QStringLiteral("5"), option}));
    EXPECT_EQ(shortcut(BuiltMenu::refreshPath), (Key{QString(QChar(0xF708)), 0}));
    EXPECT_EQ(shortcut(BuiltMenu::findKeywordsPath), std::nullopt);
    EXPECT_FALSE(stored().isValid());
}

TEST_F(MenuShortcutsTest, ACommandNeverSeenByApplyHasNoShortcut)
{
    QMenuBar unapplied;
    unapplied.addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Send Photos via Email..."))->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+E")));
    EXPECT_EQ(MenuShortcuts::shortcut(&unapplied, BuiltMenu::emailPath), std::nullopt);
}

TEST_F(MenuShortcutsTest, ChoosingTheBuiltInShortcutLeavesNoOverride)
{
    build();
    const Key builtIn{QStringLiteral("e"), shift | command};
    MenuShortcuts::set(bar, BuiltMenu::emailPath, Key{QStringLiteral("x"), command | option | shift});
    ASSERT_TRUE(MenuShortcuts::overrides().contains(BuiltMenu::emailPath));

    EXPECT_EQ(MenuShortcuts::set(bar, BuiltMenu::emailPath, builtIn), std::nullopt);

    EXPECT_EQ(shortcut(BuiltMenu::emailPath), builtIn);
    EXPECT_FALSE(MenuShortcuts::overrides().contains(BuiltMenu::emailPath));
    EXPECT_EQ(laid(BuiltMenu::emailPath), QKeySequence(QStringLiteral("Ctrl+Shift+E")));
}

TEST_F(MenuShortcutsTest, NoShortcutIsStoredOnlyForACommandBuiltWithOne)
{
    build();
    MenuShortcuts::set(bar, BuiltMenu::findKeywordsPath, std::nullopt);
    MenuShortcuts::set(bar, BuiltMenu::emailPath, std::nullopt);

    EXPECT_EQ(MenuShortcuts::overrides(), (QVariantMap{{BuiltMenu::emailPath, QString()}}));
    EXPECT_TRUE(laid(BuiltMenu::emailPath).isEmpty());
}

TEST_F(MenuShortcutsTest, GivingAShortcutTakesItFromTheCommandThatHadIt)
{
    build();
    const Key structured{QStringLiteral("k"), option | command};

    EXPECT_EQ(MenuShortcuts::set(bar, BuiltMenu::findKeywordsPath, structured), BuiltMenu::structuredPath);

    EXPECT_EQ(MenuShortcuts::overrides(), (QVariantMap{{BuiltMenu::structuredPath, QString()},
                                                       {BuiltMenu::findKeywordsPath, QStringLiteral("1572864|k")}}));
    EXPECT_TRUE(laid(BuiltMenu::structuredPath).isEmpty());
    EXPECT_EQ(laid(BuiltMenu::findKeywordsPath), QKeySequence(QStringLiteral("Ctrl+Alt+K")));
}

TEST_F(MenuShortcutsTest, SwappedShortcutsAreNeverSharedOnTheWay)
{
    build();
    QAction *keywordsItem = BuiltMenu::item(*bar, BuiltMenu::keywordsPath);
    QAction *structuredItem = BuiltMenu::item(*bar, BuiltMenu::structuredPath);
    int shared = 0;
    for (QAction *item : {keywordsItem, structuredItem}) {
        QObject::connect(item, &QAction::changed, [&] {
            if (!keywordsItem->shortcut().isEmpty() && keywordsItem->shortcut() == structuredItem->shortcut())
                ++shared;
        });
    }

    store({{BuiltMenu::keywordsPath, QStringLiteral("1572864|k")}, {BuiltMenu::structuredPath, QStringLiteral("1048576|k")}});
    MenuShortcuts::apply(bar);

    EXPECT_EQ(shared, 0);
    EXPECT_EQ(keywordsItem->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+K")));
    EXPECT_EQ(structuredItem->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
}

TEST_F(MenuShortcutsTest, ResetGivesBackTheBuiltInShortcutEvenWhenAnotherHasIt)
{
    // Stored before the menu is built: laid from the first pass on, while the built-in
    // shortcut is remembered before it.
    store({{BuiltMenu::structuredPath, QStringLiteral("1179648|k")}});
    build();
    ASSERT_EQ(laid(BuiltMenu::structuredPath), QKeySequence(QStringLiteral("Ctrl+Shift+K")));
    MenuShortcuts::set(bar, BuiltMenu::findKeywordsPath, Key{QStringLiteral("k"), option | command});

    MenuShortcuts::reset(bar, BuiltMenu::structuredPath);

    EXPECT_EQ(laid(BuiltMenu::structuredPath), QKeySequence(QStringLiteral("Ctrl+Alt+K")));
    EXPECT_EQ(laid(BuiltMenu::findKeywordsPath), QKeySequence(QStringLiteral("Ctrl+Alt+K")));
    EXPECT_EQ(MenuShortcuts::overrides(), (QVariantMap{{BuiltMenu::findKeywordsPath, QStringLiteral("1572864|k")}}));
}

TEST_F(MenuShortcutsTest, SwitchingTheSimpleMenusLaysTheStoredShortcutsAgain)
{
    build();
    store({{BuiltMenu::findKeywordsPath, QStringLiteral("1572864|k")}, {BuiltMenu::structuredPath, QString()}});
    ASSERT_TRUE(laid(BuiltMenu::findKeywordsPath).isEmpty());

    built->delegate.toggleSimpleMenus();

    EXPECT_EQ(laid(BuiltMenu::findKeywordsPath), QKeySequence(QStringLiteral("Ctrl+Alt+K")));
    EXPECT_TRUE(laid(BuiltMenu::structuredPath).isEmpty());
}

TEST_F(MenuShortcutsTest, StoredValuesAreReadAsThePartBeforeTheFirstBarAndTheKey)
{
    struct Case
    {
        const char *name;
        QString value;
        std::optional<Key> key;
    };
    const QList<Case> cases = {
        {"command-e", QStringLiteral("1048576|e"), Key{QStringLiteral("e"), command}},
        {"extra-bits-dropped", QStringLiteral("1048832|e"), Key{QStringLiteral("e"), command}},
        {"signed", QStringLiteral("+1048576|e"), Key{QStringLiteral("e"), command}},
        {"bar-key", QStringLiteral("1048576||"), Key{QStringLiteral("|"), command}},
        {"nothing-after-bar", QStringLiteral("1048576|"), Key{QString(), command}},
        {"empty", QString(), std::nullopt},
        {"not-a-number", QStringLiteral("cmd|e"), std::nullopt},
        {"empty-prefix", QStringLiteral("|e"), std::nullopt},
        {"no-bar", QStringLiteral("1048576e"), std::nullopt},
        {"spaced-number", QStringLiteral(" 1048576|e"), std::nullopt},
        {"too-large", QStringLiteral("99999999999999999999|e"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Key::fromStored(c.value), c.key) << c.name;
}

TEST_F(MenuShortcutsTest, UnreadableOverridesGiveNoShortcutAndStayStored)
{
    const QVariantMap damaged = {{BuiltMenu::emailPath, QStringLiteral("cmd|e")},
                                 {BuiltMenu::structuredPath, QStringLiteral("|k")},
                                 {BuiltMenu::fivePath, QStringLiteral("2621445")},
                                 {BuiltMenu::refreshPath, QStringLiteral("1048576|")},
                                 {QStringLiteral("Gone › Long Gone..."), QStringLiteral("1048576|g")}};
    store(damaged);
    build();

    for (const QString &path : {BuiltMenu::emailPath, BuiltMenu::structuredPath, BuiltMenu::fivePath})
        EXPECT_EQ(shortcut(path), std::nullopt) << path.toStdString();
    for (const QString &path : {BuiltMenu::emailPath, BuiltMenu::structuredPath, BuiltMenu::fivePath,
                                BuiltMenu::refreshPath})
        EXPECT_TRUE(laid(path).isEmpty()) << path.toStdString();
    // Nothing after the bar: the modifiers alone, which make no working shortcut.
    EXPECT_EQ(shortcut(BuiltMenu::refreshPath)->text(), QStringLiteral("Ctrl+"));
    EXPECT_EQ(stored().toMap(), damaged);
}

TEST_F(MenuShortcutsTest, WronglyShapedSettingsCountAsEmptyAndAreNotRewrittenByApply)
{
    struct Case
    {
        const char *name;
        QVariant value;
    };
    const QList<Case> cases = {
        {"text", QStringLiteral("1048576|e")},
        {"list", QVariantList{QStringLiteral("1048576|e")}},
        {"number-value", QVariantMap{{BuiltMenu::emailPath, qint64(1048576)}}},
    };
    build();
    for (const Case &c : cases) {
        Defaults::standard().setValue(MenuShortcuts::overridesSetting, c.value);
        Defaults::standard().setValue(MenuShortcuts::setsSetting, c.value);
        MenuShortcuts::apply(bar);
        EXPECT_EQ(laid(BuiltMenu::emailPath), QKeySequence(QStringLiteral("Ctrl+Shift+E"))) << c.name;
        EXPECT_TRUE(MenuShortcuts::overrides().isEmpty()) << c.name;
        EXPECT_TRUE(MenuShortcuts::sets().isEmpty()) << c.name;
        EXPECT_EQ(stored(), c.value) << c.name;
    }
}

TEST_F(MenuShortcutsTest, SetsAreReadByNameInPlainTextOrder)
{
    const QVariantMap culling = {{BuiltMenu::emailPath, QString()}};
    const QVariantMap captioning = {{BuiltMenu::keywordsPath, QStringLiteral("1048576|k")}};
    Defaults::standard().setValue(MenuShortcuts::setsSetting,
                                  QVariantMap{{QStringLiteral("culling"), culling}, {QStringLiteral("Captioning"), captioning}});

    const QMap<QString, QVariantMap> sets = MenuShortcuts::sets();

    EXPECT_EQ(sets.keys(), (QStringList{QStringLiteral("Captioning"), QStringLiteral("culling")}));
    EXPECT_EQ(sets.value(QStringLiteral("culling")), culling);
    Defaults::standard().setValue(MenuShortcuts::setsSetting,
                                  QVariantMap{{QStringLiteral("Bad"), QVariantMap{{BuiltMenu::emailPath, true}}}});
    EXPECT_TRUE(MenuShortcuts::sets().isEmpty());
}

TEST_F(MenuShortcutsTest, FormerPathsMoveOnceAndNeverOverAPresentOne)
{
    struct Case
    {
        const char *name;
        QVariantMap before;
        QVariantMap after;
        QKeySequence find;
    };
    const QString former = QStringLiteral("Edit › Find...");
    const QList<Case> cases = {
        {"moved", {{former, QStringLiteral("1572864|f")}}, {{BuiltMenu::findPath, QStringLiteral("1572864|f")}},
         QKeySequence(QStringLiteral("Ctrl+Alt+F"))},
        {"present-kept", {{former, QStringLiteral("1572864|f")}, {BuiltMenu::findPath, QString()}},
         {{BuiltMenu::findPath, QString()}}, QKeySequence()},
        {"people", {{QStringLiteral("Image › People..."), QString()}}, {{QStringLiteral("Find › Find People..."), QString()}},
         QKeySequence(QStringLiteral("Ctrl+F"))},
    };
    build();
    for (const Case &c : cases) {
        store(c.before);
        MenuShortcuts::apply(bar);
        EXPECT_EQ(stored().toMap(), c.after) << c.name;
        EXPECT_EQ(laid(BuiltMenu::findPath), c.find) << c.name;
    }

    // With no former path left nothing is written, so a damaged setting stays as it is.
    Defaults::standard().setValue(MenuShortcuts::overridesSetting, QStringLiteral("damaged"));
    MenuShortcuts::apply(bar);
    EXPECT_EQ(stored(), QVariant(QStringLiteral("damaged")));
}

TEST_F(MenuShortcutsTest, KeyNamesFollowTheFirstCharacter)
{
    struct Case
    {
        char32_t first;
        const char *name;
    };
    const QList<Case> cases = {
        {0xF704, "F1"}, {0xF726, "F35"}, {0xF727, "\xEF\x9C\xA7"}, {0x09, "\t"},   {0x03, "↩"}, {0x0D, "↩"},
        {0x08, "⌫"},    {0x7F, "⌫"},     {0x20, "Space"},          {0xF700, "↑"}, {0xF703, "→"}, {U'e', "E"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MenuShortcuts::keyName(QString::fromUcs4(&c.first, 1)), QString::fromUtf8(c.name)) << int(c.first);
    EXPECT_EQ(MenuShortcuts::keyName(QString()), QString());
    EXPECT_EQ(MenuShortcuts::keyName(QStringLiteral("ab")), QStringLiteral("AB"));
}

TEST_F(MenuShortcutsTest, KeysMapOntoQtKeysBothWays)
{
    struct Case
    {
        const char *name;
        QKeyCombination qt;
        Key key;
    };
    const QList<Case> cases = {
        {"letter", QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_E), {QStringLiteral("e"), command | shift}},
        {"meta-digit", QKeyCombination(Qt::MetaModifier, Qt::Key_5), {QStringLiteral("5"), MenuShortcuts::controlBit}},
        {"sign", QKeyCombination(Qt::ControlModifier, Qt::Key_Comma), {QStringLiteral(","), command}},
        {"f1", QKeyCombination(Qt::ControlModifier, Qt::Key_F1), {QString(QChar(0xF704)), command}},
        {"f35", QKeyCombination(Qt::AltModifier, Qt::Key_F35), {QString(QChar(0xF726)), option}},
        {"right", QKeyCombination(Qt::ControlModifier, Qt::Key_Right), {QString(QChar(0xF703)), command}},
        {"backspace", QKeyCombination(Qt::ControlModifier, Qt::Key_Backspace), {QStringLiteral("\b"), command}},
        {"return", QKeyCombination(Qt::ControlModifier, Qt::Key_Return), {QStringLiteral("\r"), command}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Key::fromCombination(c.qt), c.key) << c.name;
        EXPECT_EQ(c.key.sequence(), QKeySequence(c.qt)) << c.name;
    }
    EXPECT_EQ(Key::fromCombination(QKeyCombination(Qt::ControlModifier, Qt::Key_Control)), std::nullopt);
    EXPECT_EQ((Key{QStringLiteral("\x7f"), command}).sequence(), QKeySequence(QStringLiteral("Ctrl+Backspace")));
    EXPECT_TRUE((Key{QStringLiteral("ab"), command}).sequence().isEmpty());
    EXPECT_EQ((Key{QStringLiteral("ab"), command}).text(), QStringLiteral("Ctrl+AB"));
}

} // namespace
