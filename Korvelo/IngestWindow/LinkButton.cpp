#include "Korvelo/IngestWindow/LinkButton.h"

#include <QPushButton>

QPushButton *LinkButton::make(const QString &title)
{
    auto *button = new QPushButton(title);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); border: none; }"
                                         "QPushButton:disabled { color: palette(mid); }"));
    return button;
}
