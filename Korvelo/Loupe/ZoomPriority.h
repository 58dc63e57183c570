#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The order in which the zoom key (Z) tries its targets: the spot last zoomed on ("last"),
// a face ("face"), the middle ("centre"). Kept in "zoomPriority" as the names joined by
// commas; the loupe and the settings window read it the same way, so a hand-edited text
// means the same order to both.
namespace ZoomPriority {

inline const QString key = QStringLiteral("zoomPriority");
inline const QString fallback = QStringLiteral("last,face,centre");

// The known names of `text` in their order, repeats kept (pieces not trimmed, so " face"
// is no name), then each name it lacks, in the standard order.
QStringList order(const QString &text);
// order() of the stored text, or of the standard order when none is stored.
QStringList stored();
// The text after moving entry `index` of order(text) by `step` (-1 up, +1 down); none
// when that leaves the list.
std::optional<QString> moved(const QString &text, int index, int step);

} // namespace ZoomPriority
