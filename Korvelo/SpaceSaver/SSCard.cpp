/*
 * Paints a checkable button as a rounded card and leaves its checked state to its owner. A click
 * emits clicked() without checking anything; the owner answers with setSelected(), whose
 * m_selecting flag lets that one change through the toggled handler.
 */
#include "Korvelo/SpaceSaver/SSCard.h"

#include "Korvelo/SpaceSaver/SSStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int smallestHeight = 74;
constexpr qreal radius = 12;

} // namespace

SSCard::SSCard(const QString &name, QWidget *parent)
    : QAbstractButton(parent)
    , m_content(new QVBoxLayout(this))
{
    setAccessibleName(name);
    setCheckable(true);
    setAutoExclusive(false);
    setMinimumHeight(smallestHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_content->setContentsMargins(12, 12, 12, 12);
    m_content->setSpacing(6);
    m_content->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Assistive technology toggles a checkable button rather than clicking it: the toggle
    // is taken back and asks the window, as a click does.
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        if (m_selecting)
            return;
        {
            // Signals are blocked so that undoing the toggle does not enter this handler again.
            const QSignalBlocker quiet(this);
            setChecked(!checked);
        }
        emit clicked(isChecked());
    });
}

void SSCard::setSelected(bool selected)
{
    m_selecting = true;
    setChecked(selected);
    m_selecting = false;
    update();
}

// Left empty: the base class would flip the checked state here on each click.
void SSCard::nextCheckState()
{
}

void SSCard::setWarning(bool warning)
{
    m_warning = warning;
    update();
}

QSize SSCard::sizeHint() const
{
    const QSize content = layout() ? layout()->sizeHint() : QSize();
    // Content 50 high still gives a card of 74; content 120 high gives 120.
    return {content.width(), std::max(content.height(), smallestHeight)};
}

void SSCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    const qreal width = selected ? 1.5 : 1.0;
    // The stroke lies wholly inside the card's shape.
    const QRectF inside = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    QPainterPath shape;
    shape.addRoundedRect(inside, radius, radius);
    painter.fillPath(shape, selected ? SSStyle::tint() : SSStyle::card());
    // Selection is tested first, so a selected card with a warning keeps the light border.
    const QColor border = selected ? SSStyle::light() : m_warning ? SSStyle::amberLine() : SSStyle::line();
    painter.setPen(QPen(border, width));
    painter.drawPath(shape);
}
