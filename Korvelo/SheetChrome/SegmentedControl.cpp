#include "Korvelo/SheetChrome/SegmentedControl.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

SegmentedControl::SegmentedControl(const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    setAccessibleName(name);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedControl::activated);
}

void SegmentedControl::addSegment(const QString &label, const QIcon &icon, const QString &description)
{
    auto *button = new QToolButton(this);
    button->setCheckable(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Shown as its symbol when it has one (set now or later), else as its words.
    button->setText(label);
    button->setIcon(icon);
    button->setAccessibleName(description);
    m_group->addButton(button, count());
    layout()->addWidget(button);
}

int SegmentedControl::count() const
{
    return int(m_group->buttons().size());
}

QToolButton *SegmentedControl::segment(int index) const
{
    return static_cast<QToolButton *>(m_group->button(index));
}

int SegmentedControl::selectedSegment() const
{
    return m_group->checkedId();
}

void SegmentedControl::setSelectedSegment(int index)
{
    if (QAbstractButton *button = m_group->button(index))
        button->setChecked(true);
}

void SegmentedControl::clearSelection()
{
    // An exclusive group keeps one button checked; it lets go only while not exclusive.
    m_group->setExclusive(false);
    for (QAbstractButton *button : m_group->buttons())
        button->setChecked(false);
    m_group->setExclusive(true);
}
