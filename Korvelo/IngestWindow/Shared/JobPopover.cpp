/*
 * Edits the model's job name in a popup that closes on a click outside it. Text goes to the model
 * with each edit but comes back only when the popover is shown, so a job set elsewhere meanwhile
 * does not reach the open field.
 */
#include "Korvelo/IngestWindow/Shared/JobPopover.h"

#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/Shared/PMFonts.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

JobPopover::JobPopover(IngestModel &model, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_model(model)
    , m_field(new QLineEdit)
{
    setAccessibleName(tr("Job"));
    setFrameShape(QFrame::StyledPanel);
    auto *heading = new QLabel(tr("Job"));
    heading->setFont(PMFonts::semibold(heading->font()));
    m_field->setAccessibleName(tr("Job name"));
    m_field->setPlaceholderText(tr("Lindqvist Wedding"));
    m_field->setFixedWidth(240);
    auto *hint = new QLabel(tr("Used wherever {job} appears: Folder Name, Rename."));
    hint->setFont(PMFonts::caption(hint->font()));
    hint->setForegroundRole(QPalette::PlaceholderText);
    // textEdited reports the user's typing only, so the setText() in showEvent() is not sent back
    // to the model.
    connect(m_field, &QLineEdit::textEdited, &m_model, &IngestModel::setJob);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(6);
    stack->addWidget(heading);
    stack->addWidget(m_field);
    stack->addWidget(hint);
}

void JobPopover::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    m_field->setText(m_model.job());
    m_field->setFocus();
}
