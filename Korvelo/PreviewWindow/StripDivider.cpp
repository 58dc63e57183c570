#include "Korvelo/PreviewWindow/StripDivider.h"

#include <QMouseEvent>

StripDivider::StripDivider(QWidget *body)
    : QWidget(body)
{
    setAccessibleName(QStringLiteral("Strip width"));
    setCursor(Qt::SizeHorCursor);
    // A click on the handle of an inactive window still starts a drag.
    setAttribute(Qt::WA_NoMousePropagation);
}

void StripDivider::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || !moved)
        return;
    moved(mapToParent(event->position()).x());
}
