/*
 * Gives the whole application one dark look, set once at start-up. apply() puts the style in
 * place, then the colours from palette(), then an icon theme if the desktop offers none of use.
 * palette() builds a fresh value on each call and keeps no state, so it can also be asked for on
 * its own.
 */
#include "Korvelo/Common/Appearance/DarkAppearance.h"

#include "Korvelo/Common/Appearance/MenuButtonStyle.h"

#include <QApplication>
#include <QIcon>
#include <QStyleFactory>

namespace DarkAppearance {

QPalette palette()
{
    QPalette palette;
    const QColor window(0x2B, 0x2B, 0x2D);
    const QColor text(0xEE, 0xEE, 0xEE);
    const QColor button(0x45, 0x45, 0x48);
    const QColor dimmed(0x80, 0x80, 0x84);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x20));
    palette.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x28));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, dimmed);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    // The bevel shades are derived from the button colour, so they follow when it changes:
    // lighter(130) multiplies its HSV value by 1.3, taking 72 to about 93, and darker(130) divides
    // it, giving about 55.
    palette.setColor(QPalette::Light, button.lighter(130));
    palette.setColor(QPalette::Midlight, button.lighter(115));
    palette.setColor(QPalette::Mid, button.darker(130));
    palette.setColor(QPalette::Dark, button.darker(160));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0x0A, 0x84, 0xFF));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x41, 0x9C, 0xFF));
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    // Must follow the calls above: setColor() without a group writes all three groups and would
    // overwrite these disabled colours.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, dimmed);
    return palette;
}

void apply(QApplication &application)
{
    // create() gives null for a style it does not know; the current style then stays and only the
    // palette changes. The proxy owns `fusion`, and the application owns the proxy.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        application.setStyle(new MenuButtonStyle(fusion));
    application.setPalette(palette());
    // Without a desktop that names its icon theme (a bare X session, some window managers)
    // Qt has only "hicolor", which holds no action icons: the bars' symbols would fall back
    // to clipped words.
    if (const QString theme = QIcon::themeName(); theme.isEmpty() || theme == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}

} // namespace DarkAppearance
