#include "Korvelo/PreviewWindow/PreviewPane.h"

#include "Korvelo/PreviewWindow/PreviewColors.h"

PreviewPane::PreviewPane(QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Photo"));
    setAutoFillBackground(true);
    setBackground(PreviewColors::window());
}

void PreviewPane::setReference(bool reference)
{
    m_reference = reference;
    setAccessibleName(reference ? QStringLiteral("Reference photo") : QStringLiteral("Photo"));
}

void PreviewPane::setBare(bool bare)
{
    m_bare = bare;
    updateGeometry();
}

QColor PreviewPane::background() const
{
    return palette().color(QPalette::Window);
}

void PreviewPane::setBackground(const QColor &colour)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colour);
    setPalette(colours);
}
