#include "Korvelo/FolderOrganiser/Sheet/Tip.h"

#include "Korvelo/FolderOrganiser/Sheet/TreePane.h"

Tip::Tip(const QString &title, const QString &text, QWidget *parent)
    : QLabel(parent)
{
    const QColor tint = TreePane::rawTint();
    QColor wash = tint;
    wash.setAlphaF(0.1);
    setAccessibleName(QStringLiteral("Tip"));
    setAccessibleDescription(title + QStringLiteral(", ") + text);
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    setText(QStringLiteral("<span style=\"font-weight: 600; color: %1\">%2</span>, %3")
                .arg(tint.name(), title.toHtmlEscaped(), text.toHtmlEscaped()));
    setStyleSheet(QStringLiteral("background: %1; border-radius: 10px; padding: 11px").arg(wash.name(QColor::HexArgb)));
}
