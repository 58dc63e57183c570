#pragma once

#include <QList>
#include <QMargins>
#include <QString>

#include <functional>

class FoldingSection;
class JobControls;
class QLabel;
class QWidget;

// The rows of the export window's sections: a label right-aligned in a column of its own,
// then the controls; an empty label lines the controls up under the others'.
namespace ExportRows {

inline constexpr int labelWidth = 150;

QWidget *row(const QString &label, const QList<QWidget *> &controls);
// A caption in the secondary tone, lined up with the rows' controls.
QLabel *note(const QString &text, bool indented = true);
QLabel *plain(const QString &text);
// The widgets one under another, `spacing` apart inside `margins`.
QWidget *column(const QList<QWidget *> &widgets, int spacing, const QMargins &margins = {});
// The rows stacked as a section's content.
QWidget *stack(const QList<QWidget *> &rows);
// A folding section open while the model's open sections hold its title, showing its
// summary while closed.
FoldingSection *section(JobControls &controls, const QString &title, std::function<QString()> summary, QWidget *content);

} // namespace ExportRows
