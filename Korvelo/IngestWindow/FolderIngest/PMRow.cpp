/*
 * Lays out one row: the label in its fixed column, aligned to the top, and the content at the left
 * of the space that remains.
 */
#include "Korvelo/IngestWindow/FolderIngest/PMRow.h"

#include <QHBoxLayout>
#include <QLabel>

PMRow::PMRow(const QString &label, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(label))
    , m_content(content)
{
    m_label->setFixedWidth(labelWidth);
    m_label->setForegroundRole(QPalette::PlaceholderText);
    m_label->setAccessibleName(label);
    m_label->setBuddy(content);
    // A name the caller has set wins over the row's label.
    if (content->accessibleName().isEmpty())
        content->setAccessibleName(label);

    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 5, 0, 5);
    line->setSpacing(10);
    line->addWidget(m_label, 0, Qt::AlignLeft | Qt::AlignTop);
    line->addWidget(content, 1, Qt::AlignLeft);
}
