/*
 * Shows a colour on a button and lets the user replace it. A click opens a dialog that starts from
 * the current colour; accepting it goes through pick(), which updates the swatch and then tells
 * the owner, while setColor() alone stays silent. Cancelling changes nothing.
 */
#include "Korvelo/SheetChrome/ColorWell.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyleOptionButton>

ColorWell::ColorWell(const QString &title, QWidget *parent)
    : QPushButton(parent)
    , m_title(title)
{
    setAccessibleName(title);
    setFixedSize(44, 24);
    connect(this, &QPushButton::clicked, this, &ColorWell::openDialog);
}

void ColorWell::setColor(const QColor &color)
{
    m_color = color;
    setAccessibleDescription(color.name(QColor::HexRgb));
    update();
}

void ColorWell::pick(const QColor &color)
{
    setColor(color);
    if (onPick)
        onPick(color);
}

void ColorWell::openDialog()
{
    // Window-modal and answered through a signal: the settings keep running while the
    // dialog is up, with no nested event loop.
    auto *dialog = new QColorDialog(m_color, this);
    dialog->setWindowTitle(m_title);
    dialog->setOption(QColorDialog::ShowAlphaChannel, false);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QColorDialog::colorSelected, this, [this](const QColor &chosen) {
        // Rebuilt from its 8-bit red, green and blue parts, which makes the result opaque.
        pick(QColor(chosen.red(), chosen.green(), chosen.blue()));
    });
    dialog->open();
}

void ColorWell::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(m_color);
    // In the fixed 44 by 24 button the swatch measures 31 by 13, leaving the button's frame
    // visible around it.
    painter.drawRoundedRect(QRectF(rect()).adjusted(6.5, 5.5, -6.5, -5.5), 3, 3);
}
