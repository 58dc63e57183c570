#pragma once

#include <QString>

class QLabel;
class QWidget;

// The few text styles of the launch-time windows, made one way so every window reads
// alike: captions and secondary lines in the palette's placeholder colour, problems in
// red. Each label carries its text as accessible name.
namespace TextStyles {

// A wrapping label in the given point size (0: the application font's) and weight.
QLabel *label(const QString &text, QWidget *parent, qreal pointSize = 0, int weight = 400);
// A wrapping secondary line, smaller when `caption`.
QLabel *secondary(const QString &text, QWidget *parent, bool caption = false);
// The red text of a failure, hidden while it has no text.
QLabel *problem(QWidget *parent);
// Shows `text` in a label made by problem(), or hides it when empty.
void showProblem(QLabel *label, const QString &text);

} // namespace TextStyles
