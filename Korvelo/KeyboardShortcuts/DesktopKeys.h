#pragma once

#include <QKeyCombination>
#include <QString>

#include <optional>

// The shortcuts the usual Linux desktops (GNOME, KDE Plasma, Xfce) keep for themselves in
// their default settings: while the desktop holds one, no program sees it. A short list
// of the well-known ones, so the Keyboard Shortcuts window can warn before a user picks
// one; a desktop set up otherwise may differ either way.
namespace DesktopKeys {

// What the desktop does with the keys ("closes the window"); none when the desktops leave
// them to programs. Any key with Super (Meta) is the desktop's.
std::optional<QString> use(QKeyCombination combination);

} // namespace DesktopKeys
