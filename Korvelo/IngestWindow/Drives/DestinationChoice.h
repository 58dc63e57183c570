#pragma once

#include <QString>

class QWidget;

// The user picked a folder to copy into: it becomes a destination (Destinations::choose,
// which marks it), or the user is told, over `window`, why it can't be one.
namespace DestinationChoice {

// Whether `folder` is now a destination.
bool confirm(QWidget *window, const QString &folder);

} // namespace DestinationChoice
