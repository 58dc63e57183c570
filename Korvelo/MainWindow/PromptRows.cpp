/*
 * Builds the common frame of a prompt: the constructor lays down a stretch and the button row, and
 * add() then slips rows in above them. heading() and explanation() only make labels with the
 * prompt's view as parent; the caller passes them to add() to place them. Key events go through
 * answer(), which works on the same two buttons that the mouse clicks.
 */
#include "Korvelo/MainWindow/PromptRows.h"

#include "Korvelo/Common/FormLabels.h"
#include "Korvelo/Common/SheetKeys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int margin = 16;
constexpr int rowSpacing = 10;

} // namespace

PromptRows::PromptRows(QWidget *view, std::optional<int> count, const QString &confirmTitle,
                       const std::function<void()> &close, const std::function<void()> &confirm)
    : m_view(view)
    , m_column(new QVBoxLayout(view))
    , m_cancel(FormLabels::button(QStringLiteral("Cancel"), view))
    , m_confirm(FormLabels::button(confirmTitle, view))
{
    m_column->setContentsMargins(margin, margin, margin, margin);
    m_column->setSpacing(rowSpacing);
    m_confirm->setDefault(true);
    QObject::connect(m_cancel, &QPushButton::clicked, view, [close] { close(); });
    QObject::connect(m_confirm, &QPushButton::clicked, view, [close, confirm] {
        // Closing may delete the prompt with its sheet: the copies made here outlive it.
        close();
        confirm();
    });
    // The stretch takes up spare height, so the buttons stay at the bottom and the rows at the
    // top.
    m_column->addStretch();
    auto *buttons = new QHBoxLayout;
    if (count) {
        const QString text = QString::number(*count) + QStringLiteral(" photos");
        buttons->addWidget(FormLabels::secondary(FormLabels::named(new QLabel(text, view), text)));
    }
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    m_column->addLayout(buttons);
}

QLabel *PromptRows::heading(const QString &text) const
{
    QLabel *label = FormLabels::named(new QLabel(text, m_view), text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel *PromptRows::explanation(const QString &text) const
{
    QLabel *label = FormLabels::secondary(FormLabels::caption(text, m_view));
    label->setText(text);
    return label;
}

void PromptRows::add(QWidget *row)
{
    // m_rows is the number of rows so far and thus the index of the stretch: the first row goes in
    // at 0, the second at 1, each pushing the stretch and buttons down. Both overloads share the
    // count, which keeps widgets and layouts in the order added.
    m_column->insertWidget(m_rows++, row);
}

void PromptRows::add(QLayout *row)
{
    m_column->insertLayout(m_rows++, row);
}

bool PromptRows::answer(QKeyEvent *event) const
{
    return SheetKeys::answer(event, m_cancel, m_confirm);
}
