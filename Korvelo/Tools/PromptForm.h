#pragma once

#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;
class SegmentedControl;

// What the Tools menu's prompts have in common: rows stacked from the top with a margin of
// 16 points, headings and explanations set alike, a two-way choice as segments, and the
// closing row of buttons, whose default button ends the sheet before the command starts
// its work.
//
// Thread: main thread only.
namespace PromptForm {

// The points between a prompt's rows, unless its rows sit closer.
inline constexpr int rowSpacing = 10;

// The view's column: `spacing` points between rows.
QVBoxLayout *column(QWidget *view, int spacing);
QLabel *heading(const QString &text, QWidget *parent);
// Caption-sized, in the secondary tone, wrapped over as many lines as it needs.
QLabel *explanation(const QString &text, QWidget *parent);
// Two segments side by side, 320 points wide, `selected` (0 or 1) checked; `changed`
// hears the index of the user's choice.
SegmentedControl *twoWay(const QString &name, const QString &first, const QString &second, int selected,
                         const std::function<void(int)> &changed, QWidget *parent);

// The last row: the photo count when given ("3 photos", also for one), a flexible space,
// "Cancel" (Escape) calling `close` alone, and the default button (Return) calling `close`
// and then `confirm`. Returns the default button, which a disabled state keeps from
// answering Return.
QPushButton *buttons(QVBoxLayout *column, std::optional<int> count, const QString &confirmTitle,
                     const std::function<void()> &close, const std::function<void()> &confirm, QWidget *parent);

} // namespace PromptForm
