#include "Korvelo/SheetChrome/SegmentedControl.h"

#include "Korvelo/Common/Controls/ButtonChoice.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>

#include <memory>
#include <utility>

namespace {

// An empty palette gives the segment its control's colours back; a palette with only these
// two colours set changes no other.
void paintSegmentChosen(QToolButton &segment, bool chosen)
{
    QPalette colours;
    if (chosen) {
        const QPalette inherited = segment.parentWidget()->palette();
        colours.setColor(QPalette::Button, inherited.color(QPalette::Highlight));
        colours.setColor(QPalette::ButtonText, inherited.color(QPalette::HighlightedText));
    }
    segment.setPalette(colours);
}

} // namespace

SegmentedControl::SegmentedControl(const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    setAccessibleName(name);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ButtonChoice::onChosen(m_group, this, [this](int index) { emit activated(index); });
    // Pressing the segment already chosen changes no state, yet the user chose it again.
    const auto pressedChosen = std::make_shared<bool>(false);
    connect(m_group, &QButtonGroup::idPressed, this,
            [this, pressedChosen](int index) { *pressedChosen = index == selectedSegment(); });
    connect(m_group, &QButtonGroup::idClicked, this, [this, pressedChosen](int index) {
        if (std::exchange(*pressedChosen, false))
            emit activated(index);
    });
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
    // The style's own checked look is a shade darker, which on the dark chrome can't be told
    // from the others: the chosen segment takes the selection colour.
    connect(button, &QToolButton::toggled, button, [button](bool checked) { paintSegmentChosen(*button, checked); });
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
    const QSignalBlocker unreported(m_group);
    if (QAbstractButton *button = m_group->button(index))
        button->setChecked(true);
}

void SegmentedControl::clearSelection()
{
    // An exclusive group keeps one button checked; it lets go only while not exclusive.
    const QSignalBlocker unreported(m_group);
    m_group->setExclusive(false);
    for (QAbstractButton *button : m_group->buttons())
        button->setChecked(false);
    m_group->setExclusive(true);
}
