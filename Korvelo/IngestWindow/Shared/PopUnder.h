#pragma once

#include <QPoint>
#include <QWidget>

// Shows a popup frame (a popover of the folder ingest window) right under its button.
inline void popUnder(QWidget &popup, const QWidget &anchor)
{
    popup.move(anchor.mapToGlobal(QPoint(0, anchor.height())));
    popup.show();
}
