#include "Korvelo/Common/Appearance/MenuButtonStyle.h"

#include <QStyleOptionToolButton>

namespace {

// A button whose press opens its menu and that shows words: its arrow needs room of its
// own. One split in two (the arrow a button of its own) Fusion already makes room for.
const QStyleOptionToolButton *wordsWithMenu(const QStyleOption *option)
{
    const auto *button = qstyleoption_cast<const QStyleOptionToolButton *>(option);
    if (!button || !button->features.testFlag(QStyleOptionToolButton::HasMenu)
        || button->features.testFlag(QStyleOptionToolButton::MenuButtonPopup) || button->text.isEmpty()
        || button->toolButtonStyle == Qt::ToolButtonIconOnly)
        return nullptr;
    return button;
}

} // namespace

MenuButtonStyle::MenuButtonStyle(QStyle *base)
    : QProxyStyle(base)
{
}

int MenuButtonStyle::arrowRoom(const QStyleOption *option, const QWidget *widget) const
{
    return pixelMetric(PM_MenuButtonIndicator, option, widget);
}

QSize MenuButtonStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                        const QWidget *widget) const
{
    QSize fitting = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_ToolButton && wordsWithMenu(option))
        fitting.rwidth() += arrowRoom(option, widget);
    return fitting;
}

void MenuButtonStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                         QPainter *painter, const QWidget *widget) const
{
    const QStyleOptionToolButton *button = control == CC_ToolButton ? wordsWithMenu(option) : nullptr;
    if (!button) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const int room = arrowRoom(option, widget);
    // The frame over the whole button, without its corner arrow or its words.
    QStyleOptionToolButton frame = *button;
    frame.features &= ~QStyleOptionToolButton::HasMenu;
    frame.text.clear();
    frame.icon = QIcon();
    QProxyStyle::drawComplexControl(control, &frame, painter, widget);
    // The words (and icon) left of the arrow's strip.
    QStyleOptionToolButton label = *button;
    label.rect = button->rect.adjusted(0, 0, -room, 0);
    drawControl(CE_ToolButtonLabel, &label, painter, widget);
    // The arrow in its strip, centred on the words' line.
    QStyleOption arrow = *button;
    arrow.rect = QRect(button->rect.right() - room, button->rect.center().y() - room / 2, room, room);
    drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
}
