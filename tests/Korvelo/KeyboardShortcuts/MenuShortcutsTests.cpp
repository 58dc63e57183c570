// The user's menu shortcuts over a menu bar: listing the commands, the stored form read
// and written, conflicts taken away, swaps, migrations and damaged settings.
#include "Korvelo/KeyboardShortcuts/MenuShortcuts.h"

#include "Platform/Defaults.h"
#include "tests/Korvelo/KeyboardShortcuts/ShortcutsMenu.h"

#include <QAction>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <memory>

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
    }

    void store(const QVariantMap &overrides) { Defaults::standard().setValue(MenuShortcuts::overridesSetting, overrides); }
    QVariant stored() const { return Defaults::standard().value(MenuShortcuts::overridesSetting); }
    QKeySequence laid(const QString &path) const { return ShortcutsMenu::item(*bar, path)->shortcut(); }
    std::optional<Key> shortcut(const QString &path) const { return MenuShortcuts::shortcut(bar.get(), path); }

    std::unique_ptr<QMenuBar> bar = ShortcutsMenu::build();
};

TEST_F(MenuShortcutsTest, ListsTheCommandsInMenuOrderByPath)
{
    QStringList paths;
    for (const MenuShortcuts::Command &command : MenuShortcuts::items(bar.get()))
        paths.append(command.path);
    // Separators, untitled items and the submenu's holder are not commands; the hidden
    // item is.
    EXPECT_EQ(paths, ShortcutsMenu::paths());
    EXPECT_TRUE(MenuShortcuts::items(nullptr).isEmpty());
}

TEST_F(MenuShortcutsTest, BuiltInShortcutsAreLeftUntouchedAndReadInTheStoredForm)
{
    QAction *exportItem = ShortcutsMenu::item(*bar, ShortcutsMenu::exportPath);
    int changes = 0;
    QObject::connect(exportItem, &QAction::changed, [&] { ++changes; });
    MenuShortcuts::apply(bar.get());

    // Qt's letter keys carry no case: Ctrl+Shift+E is the lower-case e with Shift and
    // Command, the stored form's reading of a menu built with a capital E.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(shortcut(ShortcutsMenu::exportPath), (Key{QStringLiteral("e"), shift | command}));
    EXPECT_EQ(Key::stored(shortcut(ShortcutsMenu::exportPath)), QStringLiteral("1179648|e"));
    EXPECT_EQ(shortcut(ShortcutsMenu::exportPath)->text(), QStringLiteral("Ctrl+Shift+E"));
    EXPECT_EQ(shortcut(ShortcutsMenu::structuredPath), (Key{QStringLiteral("k"), option | command}));
    EXPECT_EQ(shortcut(ShortcutsMenu::fivePath), (Key{QStringLiteral("5"), MenuShortcuts::controlBit}));
    EXPECT_EQ(shortcut(ShortcutsMenu::slideShowPath), (Key{QString(QChar(0xF709)), command}));
    EXPECT_EQ(shortcut(ShortcutsMenu::keywordsPath), std::nullopt);
    EXPECT_FALSE(stored().isValid());
}

TEST_F(MenuShortcutsTest, ACommandNeverSeenByApplyHasNoShortcut)
{
    EXPECT_EQ(shortcut(ShortcutsMenu::exportPath), std::nullopt);
}

TEST_F(MenuShortcutsTest, ChoosingTheBuiltInShortcutLeavesNoOverride)
{
    MenuShortcuts::apply(bar.get());
    const Key builtIn{QStringLiteral("e"), shift | command};
    MenuShortcuts::set(bar.get(), ShortcutsMenu::exportPath, Key{QStringLiteral("x"), command | option});
    ASSERT_TRUE(MenuShortcuts::overrides().contains(ShortcutsMenu::exportPath));

    EXPECT_EQ(MenuShortcuts::set(bar.get(), ShortcutsMenu::exportPath, builtIn), std::nullopt);

    EXPECT_EQ(shortcut(ShortcutsMenu::exportPath), builtIn);
    EXPECT_FALSE(MenuShortcuts::overrides().contains(ShortcutsMenu::exportPath));
    EXPECT_EQ(laid(ShortcutsMenu::exportPath), QKeySequence(QStringLiteral("Ctrl+Shift+E")));
}

TEST_F(MenuShortcutsTest, NoShortcutIsStoredOnlyForACommandBuiltWithOne)
{
    MenuShortcuts::apply(bar.get());
    MenuShortcuts::set(bar.get(), ShortcutsMenu::keywordsPath, std::nullopt);
    MenuShortcuts::set(bar.get(), ShortcutsMenu::exportPath, std::nullopt);

    EXPECT_EQ(MenuShortcuts::overrides(), (QVariantMap{{ShortcutsMenu::exportPath, QString()}}));
    EXPECT_TRUE(laid(ShortcutsMenu::exportPath).isEmpty());
}

TEST_F(MenuShortcutsTest, GivingAShortcutTakesItFromTheCommandThatHadIt)
{
    MenuShortcuts::apply(bar.get());
    const Key structured{QStringLiteral("k"), option | command};

    EXPECT_EQ(MenuShortcuts::set(bar.get(), ShortcutsMenu::keywordsPath, structured), ShortcutsMenu::structuredPath);

    EXPECT_EQ(MenuShortcuts::overrides(), (QVariantMap{{ShortcutsMenu::structuredPath, QString()},
                                                       {ShortcutsMenu::keywordsPath, QStringLiteral("1572864|k")}}));
    EXPECT_TRUE(laid(ShortcutsMenu::structuredPath).isEmpty());
    EXPECT_EQ(laid(ShortcutsMenu::keywordsPath), QKeySequence(QStringLiteral("Ctrl+Alt+K")));
}

TEST_F(MenuShortcutsTest, SwappedShortcutsAreNeverSharedOnTheWay)
{
    MenuShortcuts::apply(bar.get());
    QAction *exportItem = ShortcutsMenu::item(*bar, ShortcutsMenu::exportPath);
    QAction *structuredItem = ShortcutsMenu::item(*bar, ShortcutsMenu::structuredPath);
    int shared = 0;
    for (QAction *item : {exportItem, structuredItem}) {
        QObject::connect(item, &QAction::changed, [&] {
            if (!exportItem->shortcut().isEmpty() && exportItem->shortcut() == structuredItem->shortcut())
                ++shared;
        });
    }

    store({{ShortcutsMenu::exportPath, QStringLiteral("1572864|k")}, {ShortcutsMenu::structuredPath, QStringLiteral("1179648|e")}});
    MenuShortcuts::apply(bar.get());

    EXPECT_EQ(shared, 0);
    EXPECT_EQ(exportItem->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+K")));
    EXPECT_EQ(structuredItem->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+E")));
}

TEST_F(MenuShortcutsTest, ResetGivesBackTheBuiltInShortcutEvenWhenAnotherHasIt)
{
    // The override is laid from the first apply on; the built-in shortcut is remembered
    // before it.
    store({{ShortcutsMenu::structuredPath, QStringLiteral("1048576|j")}});
    MenuShortcuts::apply(bar.get());
    ASSERT_EQ(laid(ShortcutsMenu::structuredPath), QKeySequence(QStringLiteral("Ctrl+J")));
    MenuShortcuts::set(bar.get(), ShortcutsMenu::keywordsPath, Key{QStringLiteral("k"), option | command});

    MenuShortcuts::reset(bar.get(), ShortcutsMenu::structuredPath);

    EXPECT_EQ(laid(ShortcutsMenu::structuredPath), QKeySequence(QStringLiteral("Ctrl+Alt+K")));
    EXPECT_EQ(laid(ShortcutsMenu::keywordsPath), QKeySequence(QStringLiteral("Ctrl+Alt+K")));
    EXPECT_EQ(MenuShortcuts::overrides(), (QVariantMap{{ShortcutsMenu::keywordsPath, QStringLiteral("1572864|k")}}));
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
    const QVariantMap damaged = {{ShortcutsMenu::exportPath, QStringLiteral("cmd|e")},
                                 {ShortcutsMenu::structuredPath, QStringLiteral("|k")},
                                 {ShortcutsMenu::fivePath, QStringLiteral("2621445")},
                                 {ShortcutsMenu::slideShowPath, QStringLiteral("1048576|")},
                                 {QStringLiteral("Gone › Long Gone..."), QStringLiteral("1048576|g")}};
    store(damaged);
    MenuShortcuts::apply(bar.get());

    for (const QString &path : {ShortcutsMenu::exportPath, ShortcutsMenu::structuredPath, ShortcutsMenu::fivePath})
        EXPECT_EQ(shortcut(path), std::nullopt) << path.toStdString();
    for (const QString &path : {ShortcutsMenu::exportPath, ShortcutsMenu::structuredPath, ShortcutsMenu::fivePath,
                                ShortcutsMenu::slideShowPath})
        EXPECT_TRUE(laid(path).isEmpty()) << path.toStdString();
    // Nothing after the bar: the modifiers alone, which make no working shortcut.
    EXPECT_EQ(shortcut(ShortcutsMenu::slideShowPath)->text(), QStringLiteral("Ctrl+"));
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
        {"number-value", QVariantMap{{ShortcutsMenu::exportPath, qint64(1048576)}}},
    };
    for (const Case &c : cases) {
        Defaults::standard().setValue(MenuShortcuts::overridesSetting, c.value);
        Defaults::standard().setValue(MenuShortcuts::setsSetting, c.value);
        MenuShortcuts::apply(bar.get());
        EXPECT_EQ(laid(ShortcutsMenu::exportPath), QKeySequence(QStringLiteral("Ctrl+Shift+E"))) << c.name;
        EXPECT_TRUE(MenuShortcuts::overrides().isEmpty()) << c.name;
        EXPECT_TRUE(MenuShortcuts::sets().isEmpty()) << c.name;
        EXPECT_EQ(stored(), c.value) << c.name;
    }
}

TEST_F(MenuShortcutsTest, SetsAreReadByNameInPlainTextOrder)
{
    const QVariantMap culling = {{ShortcutsMenu::exportPath, QString()}};
    const QVariantMap captioning = {{ShortcutsMenu::keywordsPath, QStringLiteral("1048576|k")}};
    Defaults::standard().setValue(MenuShortcuts::setsSetting,
                                  QVariantMap{{QStringLiteral("culling"), culling}, {QStringLiteral("Captioning"), captioning}});

    const QMap<QString, QVariantMap> sets = MenuShortcuts::sets();

    EXPECT_EQ(sets.keys(), (QStringList{QStringLiteral("Captioning"), QStringLiteral("culling")}));
    EXPECT_EQ(sets.value(QStringLiteral("culling")), culling);
    Defaults::standard().setValue(MenuShortcuts::setsSetting,
                                  QVariantMap{{QStringLiteral("Bad"), QVariantMap{{ShortcutsMenu::exportPath, true}}}});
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
        {"moved", {{former, QStringLiteral("1572864|f")}}, {{ShortcutsMenu::findPath, QStringLiteral("1572864|f")}},
         QKeySequence(QStringLiteral("Ctrl+Alt+F"))},
        {"present-kept", {{former, QStringLiteral("1572864|f")}, {ShortcutsMenu::findPath, QString()}},
         {{ShortcutsMenu::findPath, QString()}}, QKeySequence()},
        {"people", {{QStringLiteral("Image › People..."), QString()}}, {{QStringLiteral("Find › Find People..."), QString()}},
         QKeySequence(QStringLiteral("Ctrl+F"))},
    };
    for (const Case &c : cases) {
        store(c.before);
        MenuShortcuts::apply(bar.get());
        EXPECT_EQ(stored().toMap(), c.after) << c.name;
        EXPECT_EQ(laid(ShortcutsMenu::findPath), c.find) << c.name;
    }

    // With no former path left nothing is written, so a damaged setting stays as it is.
    Defaults::standard().setValue(MenuShortcuts::overridesSetting, QStringLiteral("damaged"));
    MenuShortcuts::apply(bar.get());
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
