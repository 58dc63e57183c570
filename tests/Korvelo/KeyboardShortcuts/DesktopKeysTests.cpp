// The desktop's own shortcuts: the keys GNOME, KDE Plasma and Xfce keep, and their
// neighbours they leave to programs.
#include "Korvelo/KeyboardShortcuts/DesktopKeys.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *name;
    QKeyCombination keys;
    std::optional<QString> use;
};

} // namespace

TEST(DesktopKeys, KnowsTheDesktopsKeysAndLeavesTheirNeighbours)
{
    const Case cases[] = {
        {"super-digit", QKeyCombination(Qt::MetaModifier, Qt::Key_3), QStringLiteral("Super opens the desktop's own tools")},
        {"super-ctrl-letter", QKeyCombination(Qt::MetaModifier | Qt::ControlModifier, Qt::Key_U),
         QStringLiteral("Super opens the desktop's own tools")},
        {"alt-tab", QKeyCombination(Qt::AltModifier, Qt::Key_Tab), QStringLiteral("switches windows")},
        {"alt-f4", QKeyCombination(Qt::AltModifier, Qt::Key_F4), QStringLiteral("closes the window")},
        {"alt-f5", QKeyCombination(Qt::AltModifier, Qt::Key_F5), std::nullopt},
        {"alt-digit", QKeyCombination(Qt::AltModifier, Qt::Key_3), std::nullopt},
        {"ctrl-alt-t", QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_T), QStringLiteral("opens a terminal")},
        {"ctrl-alt-shift-t", QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, Qt::Key_T), std::nullopt},
        {"ctrl-alt-down", QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Down), QStringLiteral("switches workspaces")},
        {"ctrl-alt-shift-left", QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, Qt::Key_Left),
         QStringLiteral("moves the window to another workspace")},
        {"ctrl-alt-shift-f1", QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, Qt::Key_F1), std::nullopt},
        {"ctrl-alt-f12", QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_F12), QStringLiteral("switches to a text console")},
        {"ctrl-f4", QKeyCombination(Qt::ControlModifier, Qt::Key_F4), QStringLiteral("switches workspaces")},
        {"ctrl-f5", QKeyCombination(Qt::ControlModifier, Qt::Key_F5), std::nullopt},
        {"ctrl-shift-f1", QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F1), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DesktopKeys::use(c.keys), c.use) << c.name;
}
