#pragma once

#include <QString>

// A folder as the user reads it: the name of the drive that holds it, " › " and the
// folder's own name; a drive's top folder is the drive's name alone ("EOS_DIGITAL",
// "Work SSD › Jobs", "Backup 2 (not plugged in) › Jobs"). The folder need not exist yet:
// the drive of its nearest existing folder names it. Never fails; any thread.
QString placeText(const QString &folder);
