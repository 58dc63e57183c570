#include "Korvelo/KeyboardShortcuts/DesktopKeys.h"

namespace DesktopKeys {
namespace {

// Keys from `first` to `last` with exactly these modifiers.
struct Taken
{
    Qt::KeyboardModifiers modifiers;
    Qt::Key first;
    Qt::Key last;
    const char *use;
};

constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers Alt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers CtrlAlt = Qt::ControlModifier | Qt::AltModifier;
constexpr Qt::KeyboardModifiers CtrlAltShift = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;

constexpr Taken taken[] = {
    {Alt, Qt::Key_Tab, Qt::Key_Tab, "switches windows"},
    {Alt, Qt::Key_Escape, Qt::Key_Escape, "switches windows"},
    {Alt, Qt::Key_Space, Qt::Key_Space, "opens the window menu"},
    {Alt, Qt::Key_F1, Qt::Key_F1, "opens the applications menu"},
    {Alt, Qt::Key_F2, Qt::Key_F2, "runs a command"},
    {Alt, Qt::Key_F3, Qt::Key_F3, "opens a desktop menu"},
    {Alt, Qt::Key_F4, Qt::Key_F4, "closes the window"},
    {Alt, Qt::Key_F7, Qt::Key_F7, "moves the window"},
    {Alt, Qt::Key_F8, Qt::Key_F8, "resizes the window"},
    {Alt, Qt::Key_F10, Qt::Key_F10, "maximizes the window"},
    {Ctrl, Qt::Key_Escape, Qt::Key_Escape, "opens a desktop menu"},
    {Ctrl, Qt::Key_F1, Qt::Key_F4, "switches workspaces"},
    {CtrlAlt, Qt::Key_T, Qt::Key_T, "opens a terminal"},
    {CtrlAlt, Qt::Key_L, Qt::Key_L, "locks the screen"},
    {CtrlAlt, Qt::Key_Delete, Qt::Key_Delete, "logs out"},
    {CtrlAlt, Qt::Key_Escape, Qt::Key_Escape, "picks a window to close"},
    // Left, Up, Right and Down follow one another among Qt's keys.
    {CtrlAlt, Qt::Key_Left, Qt::Key_Down, "switches workspaces"},
    {CtrlAltShift, Qt::Key_Left, Qt::Key_Down, "moves the window to another workspace"},
    {CtrlAlt, Qt::Key_F1, Qt::Key_F12, "switches to a text console"},
};

} // namespace

std::optional<QString> use(QKeyCombination combination)
{
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers() & ~Qt::KeypadModifier;
    if (modifiers & Qt::MetaModifier)
        return QStringLiteral("Super opens the desktop's own tools");
    const Qt::Key key = combination.key();
    for (const Taken &entry : taken) {
        if (entry.modifiers == modifiers && key >= entry.first && key <= entry.last)
            return QString::fromLatin1(entry.use);
    }
    return std::nullopt;
}

} // namespace DesktopKeys
