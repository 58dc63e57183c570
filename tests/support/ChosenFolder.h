#pragma once

#include <QString>

// Makes `folder` and chooses it as a destination, as the user does with a window's
// Choose… button: a run copies into chosen folders only. Fails the test when the folder
// can't be chosen. Gives the folder back, for use in place.
QString chosenFolder(const QString &folder);
