#include "Korvelo/ExportWindow/ExportRows.h"

#include "Korvelo/Common/Controls/FoldingSection.h"
#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/ExportWindow/JobControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ExportRows {

QWidget *row(const QString &label, const QList<QWidget *> &controls)
{
    auto *line = new QWidget;
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *title = FormLabels::secondary(new QLabel(label));
    title->setFixedWidth(labelWidth);
    title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(title);
    for (QWidget *control : controls) {
        layout->addWidget(control);
        if (!label.isEmpty() && control->accessibleName().isEmpty())
            control->setAccessibleName(label);
    }
    layout->addStretch(1);
    return line;
}

QLabel *note(const QString &text, bool indented)
{
    QLabel *caption = FormLabels::secondary(FormLabels::caption(text, nullptr));
    caption->setText(text);
    if (indented)
        caption->setIndent(labelWidth + 10);
    return caption;
}

QLabel *plain(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAccessibleName(text);
    return label;
}

QWidget *column(const QList<QWidget *> &widgets, int spacing, const QMargins &margins)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    return box;
}

QWidget *stack(const QList<QWidget *> &rows)
{
    return column(rows, 8, QMargins(12, 10, 12, 10));
}

FoldingSection *section(JobControls &controls, const QString &title, std::function<QString()> summary, QWidget *content)
{
    auto *folding = new FoldingSection(content);
    folding->setTitle(title);
    folding->showSummaryOnlyWhileClosed();
    ExportDialogModel &model = controls.model();
    QObject::connect(folding, &FoldingSection::toggled, folding, [&model, title](bool open) {
        QSet<QString> sections = model.open();
        if (open)
            sections.insert(title);
        else
            sections.remove(title);
        model.setOpen(sections);
    });
    controls.onChange([folding, &model, title, summary = std::move(summary)](const ExportJob &) {
        folding->setSummary(summary());
        folding->setOpen(model.open().contains(title));
    });
    return folding;
}

} // namespace ExportRows
