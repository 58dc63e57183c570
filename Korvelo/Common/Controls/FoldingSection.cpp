/*
 * Folds a content widget under a header button whose checked state is the only record of open or
 * closed. A user's toggle arrives either through the header's own signal or as a click on the
 * summary, caught by the event filter; both paths apply setOpen and then emit toggled. A host
 * calling setOpen directly changes the same widgets, but no signal follows.
 */
#include "Korvelo/Common/Controls/FoldingSection.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

FoldingSection::FoldingSection(QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_header(new QToolButton(this))
    , m_summary(new QLabel(this))
    , m_content(content)
{
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setAutoRaise(true);
    m_header->setCheckable(true);
    QFont bold = m_header->font();
    bold.setWeight(QFont::Medium);
    m_header->setFont(bold);
    m_summary->setWordWrap(true);
    m_summary->setForegroundRole(QPalette::PlaceholderText);
    QFont small = m_summary->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_summary->setFont(small);
    // The summary is part of the title row: clicking it folds too.
    m_summary->installEventFilter(this);
    m_summary->setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(m_header);
    column->addWidget(m_summary);
    // Adding the content to this layout makes it a child of the section, which then deletes it.
    column->addWidget(m_content);
    // On `toggled`, not `clicked`: a screen reader's toggle opens or folds with no click.
    connect(m_header, &QToolButton::toggled, this, [this](bool open) {
        setOpen(open);
        emit toggled(open);
    });
    setOpen(false);
}

void FoldingSection::setTitle(const QString &title)
{
    m_header->setText(title);
    m_header->setAccessibleName(title);
}

QString FoldingSection::title() const
{
    return m_header->text();
}

void FoldingSection::setSummary(const QString &summary)
{
    m_summary->setText(summary);
}

QString FoldingSection::summary() const
{
    return m_summary->text();
}

bool FoldingSection::isOpen() const
{
    return m_header->isChecked();
}

void FoldingSection::setOpen(bool open)
{
    // Without the blocker, setChecked would emit the header's toggled, and the handler connected
    // in the constructor would report the host's change as the user's.
    const QSignalBlocker notTheUsers(m_header);
    m_header->setChecked(open);
    m_header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    m_content->setVisible(open);
    m_summary->setVisible(!(open && m_summaryOnlyWhileClosed));
}

void FoldingSection::showSummaryOnlyWhileClosed()
{
    m_summaryOnlyWhileClosed = true;
    // Applies the state again, so that a section already open hides its summary at once.
    setOpen(isOpen());
}

bool FoldingSection::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_summary && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        toggleByUser();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FoldingSection::toggleByUser()
{
    setOpen(!isOpen());
    // setOpen kept the header silent, so the section's signal has to be sent here.
    emit toggled(isOpen());
}
