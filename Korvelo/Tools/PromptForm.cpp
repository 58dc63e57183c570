/*
 * Builds the shared pieces of the prompts: the column of rows, headings, explanations, the two-way
 * choice and the closing buttons. A prompt makes its column first, adds its rows, and calls
 * buttons() with that same column last, since it ends the column with a stretch and the button
 * row. The callbacks are copied into the connections, so the caller's own may go out of scope.
 */
#include "Korvelo/Tools/PromptForm.h"

#include "Korvelo/Common/Windows/Alert.h"
#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace PromptForm {

namespace {

constexpr int margin = 16;
constexpr int segmentsWidth = 320;
constexpr int segmentsHeight = 26;

} // namespace

// Passing the view to the constructor installs the layout on it, so a view can have only one such
// column.
QVBoxLayout *column(QWidget *view, int spacing)
{
    auto *rows = new QVBoxLayout(view);
    rows->setContentsMargins(margin, margin, margin, margin);
    rows->setSpacing(spacing);
    rows->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    return rows;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAccessibleName(text);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QLabel *explanation(const QString &text, QWidget *parent)
{
    QLabel *label = FormLabels::secondary(FormLabels::caption(text, parent));
    label->setText(text);
    return label;
}

SegmentedControl *twoWay(const QString &name, const QString &first, const QString &second, int selected,
                         const std::function<void(int)> &changed, QWidget *parent)
{
    auto *segments = new SegmentedControl(name, parent);
    segments->addSegment(first, {}, first);
    segments->addSegment(second, {}, second);
    // Segments grow to fill what they are given; a prompt's row is one line high.
    segments->setFixedSize(segmentsWidth, segmentsHeight);
    // Selected before `changed` is connected, so the starting choice is not reported. Callers rely
    // on this: their handlers use widgets they create later.
    segments->setSelectedSegment(selected);
    QObject::connect(segments, &SegmentedControl::activated, segments, changed);
    return segments;
}

QPushButton *buttons(QVBoxLayout *column, std::optional<int> count, const QString &confirmTitle,
                     const std::function<void()> &close, const std::function<void()> &confirm, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    if (count) {
        // Always "photos": the count reads as a figure beside the buttons, not a phrase.
        const QString text = QString::number(*count) + QStringLiteral(" photos");
        row->addWidget(FormLabels::secondary(FormLabels::named(new QLabel(text, parent), text)));
    }
    row->addStretch();
    auto *cancel = FormLabels::button(Alert::cancel, parent);
    cancel->setShortcut(QKeySequence::Cancel);
    row->addWidget(cancel);
    auto *go = FormLabels::button(confirmTitle, parent);
    go->setDefault(true);
    row->addWidget(go);
    // Takes up the spare height, which keeps the buttons at the bottom of the sheet.
    column->addStretch();
    column->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, parent, [close] { close(); });
    // The order matters: the sheet is told to close before the command starts. The prompts'
    // confirm callbacks still read their view's fields after that, so `close` must not delete the
    // view on the spot.
    QObject::connect(go, &QPushButton::clicked, parent, [close, confirm] {
        close();
        confirm();
    });
    return go;
}

} // namespace PromptForm
