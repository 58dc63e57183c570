#include "Korvelo/ProjectSheet/FoldingSection.h"

#include <QLabel>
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
    m_summary->setWordWrap(true);
    m_summary->setForegroundRole(QPalette::PlaceholderText);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_header);
    column->addWidget(m_summary);
    column->addWidget(m_content);
    connect(m_header, &QToolButton::clicked, this, [this](bool open) {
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
    m_header->setChecked(open);
    m_header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    m_content->setVisible(open);
}
