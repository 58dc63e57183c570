/*
 * Makes form labels and buttons and sets their tones. The tone functions change the label they are
 * given and return the same pointer, so they can wrap a call to label() or caption().
 */
#include "Korvelo/Common/Controls/FormLabels.h"

#include "Korvelo/Common/Appearance/SystemColors.h"

#include <QLabel>
#include <QPushButton>

namespace FormLabels {

QLabel *label(const QString &accessibleName, QWidget *parent)
{
    auto *text = new QLabel(parent);
    text->setWordWrap(true);
    text->setAccessibleName(accessibleName);
    return text;
}

QLabel *caption(const QString &accessibleName, QWidget *parent)
{
    QLabel *text = label(accessibleName, parent);
    QFont font = text->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    text->setFont(font);
    return text;
}

QLabel *secondary(QLabel *text)
{
    text->setForegroundRole(QPalette::PlaceholderText);
    return text;
}

QLabel *frozenSecondary(QLabel *text)
{
    QPalette palette = text->palette();
    // Set without a colour group, the colour holds for active, inactive and disabled alike.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    text->setPalette(palette);
    return text;
}

QLabel *orange(QLabel *text)
{
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, SystemColors::orange());
    text->setPalette(palette);
    return text;
}

QPushButton *button(const QString &title, QWidget *parent)
{
    auto *made = new QPushButton(title, parent);
    made->setAccessibleName(title);
    // In a dialog, an auto-default button with the focus becomes the default one, and Return would
    // press it.
    made->setAutoDefault(false);
    return made;
}

QString photoCount(qsizetype count)
{
    // Only exactly 1 takes the singular: 0 gives "0 photos".
    return QString::number(count) + (count == 1 ? QStringLiteral(" photo") : QStringLiteral(" photos"));
}

} // namespace FormLabels
