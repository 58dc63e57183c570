// The Keyboard Shortcuts editor driven as a user drives it: shortcuts clicked and keys
// typed, the sets saved, used and deleted, everything reset.
#include "Korvelo/KeyboardShortcuts/KeyboardShortcutsView.h"

#include "Korvelo/KeyboardShortcuts/MenuShortcuts.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/KeyboardShortcuts/BuiltMenu.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

using MenuShortcuts::Key;

class KeyboardShortcutsViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Defaults::standard().remove(MenuShortcuts::overridesSetting);
        Defaults::standard().remove(MenuShortcuts::setsSetting);
        open();
    }

    // The menu built and the view opened on what is stored by then.
    void open()
    {
        view.reset();
        built.emplace();
        bar = &built->bar();
        view = std::make_unique<KeyboardShortcutsView>(bar, [this] { ++closed; }, true);
        view->resize(760, 560);
        view->show();
    }

    template<typename T = QPushButton>
    T *named(const QString &name) const
    {
        for (T *widget : view->findChildren<T *>()) {
            if (widget->accessibleName() == name)
                return widget;
        }
        ADD_FAILURE() << "no control named " << name.toStdString();
        return nullptr;
    }
    QPushButton *shortcutButton(const QString &path) const { return named(QStringLiteral("Shortcut of ") + path); }
    QPushButton *resetButton(const QString &path) const { return named(QStringLiteral("Reset ") + path); }
    QString label(const QString &path) const { return shortcutButton(path)->text(); }
    QLabel *desktopMark(const QString &path) const { return named<QLabel>(QStringLiteral("Desktop key of ") + path); }
    QString tint(const QString &path) const { return shortcutButton(path)->property("tint").toString(); }
    void record(const QString &path) { QTest::mouseClick(shortcutButton(path), Qt::LeftButton); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(view.get(), key, modifiers); }
    QKeySequence laid(const QString &path) const { return BuiltMenu::item(*bar, path)->shortcut(); }

    std::optional<BuiltMenu::Delegate> built;
    QMenuBar *bar = nullptr;
    std::unique_ptr<KeyboardShortcutsView> view;
    int closed = 0;
};

TEST_F(KeyboardShortcutsViewTest, ListsEveryCommandWithItsShortcut)
{
    EXPECT_EQ(label(BuiltMenu::structuredPath), QStringLiteral("Ctrl+Alt+K"));
    EXPECT_EQ(label(BuiltMenu::fivePath), QStringLiteral("Alt+5"));
    EXPECT_EQ(label(BuiltMenu::findKeywordsPath), QStringLiteral("–"));
    EXPECT_FALSE(resetButton(BuiltMenu::structuredPath)->isVisible());
    EXPECT_EQ(tint(BuiltMenu::structuredPath), QString());
}

// Korvelo's own shortcuts as the table lists them: each on one command only, none that a
// desktop takes for itself (Super with anything, Alt+Tab, Ctrl+Alt+T…) and none Alt with
// a lone letter, the key of a menu's mnemonic.
TEST_F(KeyboardShortcutsViewTest, OwnShortcutsAreEachOnOneCommandAndLeftToProgramsByTheDesktop)
{
    const QRegularExpression mnemonic(QStringLiteral("^Alt\\+[A-Z]$"));
    QMap<QString, QString> owners;
    for (const MenuShortcuts::Command &command : MenuShortcuts::items(bar)) {
        const QString shown = label(command.path);
        EXPECT_FALSE(desktopMark(command.path)->isVisible()) << shown.toStdString() << " on " << command.path.toStdString();
        if (shown == QStringLiteral("–"))
            continue;
        EXPECT_FALSE(owners.contains(shown)) << shown.toStdString() << " is on " << owners.value(shown).toStdString()
                                             << " and " << command.path.toStdString();
        EXPECT_FALSE(mnemonic.match(shown).hasMatch()) << shown.toStdString();
        owners.insert(shown, command.path);
    }
    EXPECT_GT(owners.size(), 100);
    EXPECT_TRUE(named<QLabel>(QStringLiteral("Desktop keys"))->text().contains(QStringLiteral("star ratings are Alt with a digit")));
}

// A user's own shortcuts load as they were stored, Meta ones too; the desktop's keys carry
// a mark saying why.
TEST_F(KeyboardShortcutsViewTest, StoredShortcutsLoadAsTheyWereWithTheDesktopsKeysMarked)
{
    const QVariantMap stored = {
        {BuiltMenu::findKeywordsPath, QStringLiteral("262144|5")}, // Meta+5
        {BuiltMenu::emailPath, QStringLiteral("524288|m")},        // Alt+M
        {BuiltMenu::keywordsPath, QStringLiteral("1572864|t")},    // Ctrl+Alt+T
    };
    Defaults::standard().setValue(MenuShortcuts::overridesSetting, stored);
    open();

    EXPECT_EQ(label(BuiltMenu::findKeywordsPath), QStringLiteral("Meta+5"));
    EXPECT_EQ(laid(BuiltMenu::findKeywordsPath), QKeySequence(QStringLiteral("Meta+5")));
    EXPECT_TRUE(desktopMark(BuiltMenu::findKeywordsPath)->isVisible());
    EXPECT_EQ(desktopMark(BuiltMenu::findKeywordsPath)->text(), KeyboardShortcutsView::desktopMark());
    EXPECT_EQ(desktopMark(BuiltMenu::findKeywordsPath)->accessibleDescription(),
              QStringLiteral("The desktop usually takes Meta+5 for itself (Super opens the desktop's own tools): Korvelo may never see it."));
    EXPECT_EQ(desktopMark(BuiltMenu::keywordsPath)->toolTip(),
              QStringLiteral("The desktop usually takes Ctrl+Alt+T for itself (opens a terminal): Korvelo may never see it."));

    EXPECT_EQ(label(BuiltMenu::emailPath), QStringLiteral("Alt+M"));
    EXPECT_EQ(laid(BuiltMenu::emailPath), QKeySequence(QStringLiteral("Alt+M")));
    EXPECT_FALSE(desktopMark(BuiltMenu::emailPath)->isVisible());
    EXPECT_EQ(MenuShortcuts::overrides(), stored);

    // Given back its own keys, Find Keywords... has no mark.
    QTest::mouseClick(resetButton(BuiltMenu::findKeywordsPath), Qt::LeftButton);
    EXPECT_EQ(label(BuiltMenu::findKeywordsPath), QStringLiteral("–"));
    EXPECT_FALSE(desktopMark(BuiltMenu::findKeywordsPath)->isVisible());
}

TEST_F(KeyboardShortcutsViewTest, ARecordedShortcutIsTakenFromTheCommandThatHadIt)
{
    int structuredRuns = 0;
    QObject::connect(BuiltMenu::item(*bar, BuiltMenu::structuredPath), &QAction::triggered, [&] { ++structuredRuns; });
    record(BuiltMenu::findKeywordsPath);
    EXPECT_EQ(label(BuiltMenu::findKeywordsPath), QStringLiteral("Type the keys…"));
    EXPECT_EQ(tint(BuiltMenu::findKeywordsPath), QStringLiteral("accent"));

    press(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);

    EXPECT_EQ(structuredRuns, 0);
    EXPECT_EQ(view->recording(), std::nullopt);
    EXPECT_EQ(view->note(), QStringLiteral("Ctrl+Alt+K was on “Image › Structured Keywords Panel...”; that one has no shortcut now."));
    EXPECT_EQ(named<QLabel>(QStringLiteral("Note"))->text(), view->note());
    EXPECT_EQ(label(BuiltMenu::findKeywordsPath), QStringLiteral("Ctrl+Alt+K"));
    EXPECT_EQ(label(BuiltMenu::structuredPath), QStringLiteral("–"));
    EXPECT_EQ(tint(BuiltMenu::structuredPath), QStringLiteral("orange"));
    EXPECT_TRUE(resetButton(BuiltMenu::structuredPath)->isVisible());
    EXPECT_EQ(laid(BuiltMenu::findKeywordsPath), QKeySequence(QStringLiteral("Ctrl+Alt+K")));

    QTest::mouseClick(resetButton(BuiltMenu::structuredPath), Qt::LeftButton);
    EXPECT_EQ(label(BuiltMenu::structuredPath), QStringLiteral("Ctrl+Alt+K"));
    EXPECT_FALSE(resetButton(BuiltMenu::structuredPath)->isVisible());
}

TEST_F(KeyboardShortcutsViewTest, KeysWithoutCtrlAltOrMetaAreRefusedAndRecordingGoesOn)
{
    record(BuiltMenu::emailPath);
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        press(Qt::Key_X, modifiers);
        EXPECT_EQ(view->note(), QStringLiteral("Add Ctrl, Alt or Meta: single keys are kept for culling."));
        EXPECT_EQ(view->recording(), BuiltMenu::emailPath);
        EXPECT_EQ(label(BuiltMenu::emailPath), QStringLiteral("Type the keys…"));
    }
    // A modifier pressed on its way to a shortcut is no key of its own.
    press(Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(view->recording(), BuiltMenu::emailPath);
    EXPECT_TRUE(MenuShortcuts::overrides().isEmpty());
}

TEST_F(KeyboardShortcutsViewTest, EscapeCancelsLeavingShortcutsAndNoteAlone)
{
    record(BuiltMenu::emailPath);
    press(Qt::Key_X);
    press(Qt::Key_Escape, Qt::ControlModifier);

    EXPECT_EQ(view->recording(), std::nullopt);
    EXPECT_EQ(view->note(), KeyboardShortcutsView::singleKeyNote());
    EXPECT_EQ(label(BuiltMenu::emailPath), QStringLiteral("Ctrl+Shift+E"));
    EXPECT_FALSE(Defaults::standard().contains(MenuShortcuts::overridesSetting));
    // The recorder is gone: keys reach the view again.
    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(label(BuiltMenu::emailPath), QStringLiteral("Ctrl+Shift+E"));
}

TEST_F(KeyboardShortcutsViewTest, BackspaceAloneClearsWithCtrlItIsAShortcut)
{
    record(BuiltMenu::emailPath);
    press(Qt::Key_Backspace);
    EXPECT_EQ(label(BuiltMenu::emailPath), QStringLiteral("–"));
    EXPECT_EQ(tint(BuiltMenu::emailPath), QStringLiteral("orange"));
    EXPECT_TRUE(resetButton(BuiltMenu::emailPath)->isVisible());
    EXPECT_TRUE(laid(BuiltMenu::emailPath).isEmpty());

    record(BuiltMenu::findKeywordsPath);
    press(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(label(BuiltMenu::findKeywordsPath), QStringLiteral("Ctrl+Backspace"));
    EXPECT_EQ(MenuShortcuts::overrides().value(BuiltMenu::findKeywordsPath), QStringLiteral("1048576|\b"));
}

TEST_F(KeyboardShortcutsViewTest, RecordingTheBuiltInShortcutLeavesNoOverride)
{
    record(BuiltMenu::emailPath);
    press(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);

    EXPECT_EQ(label(BuiltMenu::emailPath), QStringLiteral("Ctrl+Shift+E"));
    EXPECT_EQ(tint(BuiltMenu::emailPath), QString());
    EXPECT_FALSE(resetButton(BuiltMenu::emailPath)->isVisible());
    EXPECT_TRUE(MenuShortcuts::overrides().isEmpty());
    EXPECT_EQ(view->note(), std::nullopt);
}

TEST_F(KeyboardShortcutsViewTest, ClickingAnotherShortcutRestartsAndHidingStops)
{
    record(BuiltMenu::emailPath);
    record(BuiltMenu::findKeywordsPath);
    EXPECT_EQ(label(BuiltMenu::emailPath), QStringLiteral("Ctrl+Shift+E"));
    EXPECT_EQ(view->recording(), BuiltMenu::findKeywordsPath);

    view->hide();
    EXPECT_EQ(view->recording(), std::nullopt);
}

TEST_F(KeyboardShortcutsViewTest, SearchKeepsCommandsWhosePathHoldsTheText)
{
    named<QLineEdit>(QStringLiteral("Search commands"))->setText(QStringLiteral("IMAGE ›"));
    for (const MenuShortcuts::Command &command : MenuShortcuts::items(bar))
        EXPECT_EQ(shortcutButton(command.path)->isVisibleTo(view.get()), command.path.startsWith(QStringLiteral("Image ›")))
            << command.path.toStdString();
    named<QLineEdit>(QStringLiteral("Search commands"))->setText(QStringLiteral("stars"));
    EXPECT_TRUE(shortcutButton(BuiltMenu::fivePath)->isVisibleTo(view.get()));
    EXPECT_FALSE(shortcutButton(BuiltMenu::emailPath)->isVisibleTo(view.get()));
}

TEST_F(KeyboardShortcutsViewTest, ASavedSetComesBackAfterResettingAll)
{
    record(BuiltMenu::findKeywordsPath);
    press(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    const QVariantMap captioning = MenuShortcuts::overrides();
    auto *name = named<QLineEdit>(QStringLiteral("Set name"));
    QPushButton *save = named(QStringLiteral("Save as Set"));
    QTest::keyClicks(name, QStringLiteral("   "));
    EXPECT_FALSE(save->isEnabled());
    name->setText(QStringLiteral("  Captioning "));
    QTest::mouseClick(save, Qt::LeftButton);

    EXPECT_EQ(MenuShortcuts::sets(), (QMap<QString, QVariantMap>{{QStringLiteral("Captioning"), captioning}}));
    EXPECT_EQ(view->note(), QStringLiteral("Saved “Captioning”."));
    EXPECT_EQ(named<QComboBox>(QStringLiteral("Saved sets"))->currentText(), QStringLiteral("Captioning"));
    EXPECT_TRUE(name->text().isEmpty());

    QTest::mouseClick(named(QStringLiteral("Reset All to Korvelo's")), Qt::LeftButton);
    EXPECT_EQ(view->note(), std::nullopt);
    EXPECT_TRUE(MenuShortcuts::overrides().isEmpty());
    EXPECT_EQ(laid(BuiltMenu::structuredPath), QKeySequence(QStringLiteral("Ctrl+Alt+K")));
    EXPECT_TRUE(laid(BuiltMenu::findKeywordsPath).isEmpty());

    QTest::mouseClick(named(QStringLiteral("Use This Set")), Qt::LeftButton);
    EXPECT_EQ(view->note(), QStringLiteral("Using “Captioning”."));
    EXPECT_EQ(MenuShortcuts::overrides(), captioning);
    EXPECT_EQ(laid(BuiltMenu::findKeywordsPath), QKeySequence(QStringLiteral("Ctrl+Alt+K")));
    EXPECT_TRUE(laid(BuiltMenu::structuredPath).isEmpty());
    EXPECT_EQ(label(BuiltMenu::findKeywordsPath), QStringLiteral("Ctrl+Alt+K"));
}

TEST_F(KeyboardShortcutsViewTest, SetsAreReplacedByNameAndDeletedWithoutAsking)
{
    Defaults::standard().setValue(MenuShortcuts::setsSetting,
                                  QVariantMap{{QStringLiteral("Culling"), QVariantMap{{BuiltMenu::emailPath, QString()}}}});
    Defaults::standard().setValue(MenuShortcuts::overridesSetting, QVariantMap{{BuiltMenu::fivePath, QString()}});
    view->hide();
    view->show();
    auto *picker = named<QComboBox>(QStringLiteral("Saved sets"));
    ASSERT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("Choose…"));
    EXPECT_FALSE(named(QStringLiteral("Use This Set"))->isEnabled());

    named<QLineEdit>(QStringLiteral("Set name"))->setText(QStringLiteral("Culling"));
    QTest::mouseClick(named(QStringLiteral("Save as Set")), Qt::LeftButton);
    EXPECT_EQ(MenuShortcuts::sets().value(QStringLiteral("Culling")), (QVariantMap{{BuiltMenu::fivePath, QString()}}));
    EXPECT_EQ(picker->count(), 2);

    QTest::mouseClick(named(QStringLiteral("Delete")), Qt::LeftButton);
    EXPECT_TRUE(MenuShortcuts::sets().isEmpty());
    EXPECT_EQ(picker->count(), 1);
    EXPECT_FALSE(named(QStringLiteral("Delete"))->isEnabled());
    EXPECT_EQ(view->note(), QStringLiteral("Saved “Culling”."));
}

TEST_F(KeyboardShortcutsViewTest, DoneAndReturnClose)
{
    record(BuiltMenu::emailPath);
    QTest::mouseClick(named(QStringLiteral("Done")), Qt::LeftButton);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(view->recording(), std::nullopt);

    press(Qt::Key_Return);
    EXPECT_EQ(closed, 2);

    KeyboardShortcutsView page(bar, {}, false);
    for (QPushButton *button : page.findChildren<QPushButton *>())
        EXPECT_NE(button->text(), QStringLiteral("Done"));
}

} // namespace
