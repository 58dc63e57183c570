#include "Korvelo/IngestWindow/Shared/LinkButton.h"

#include <QPushButton>

QPushButton *LinkButton::make(const QString &title)
{
    auto *button = new QPushButton(title);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // Room beside the words, as a framed button keeps: without it the words run to the
    // button's very edges and the row packs them against the next control.
    button->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); border: none; padding: 2px 4px; }"
                                         "QPushButton:disabled { color: palette(mid); }"));
    return button;
}
