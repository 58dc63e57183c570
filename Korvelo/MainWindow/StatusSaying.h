#pragma once

#include "Korvelo/MainWindow/StatusLine.h"

#include <QString>

// The status line, which also says what a command found or did when the sheet may not
// show it; it says so until the next change.
class StatusSaying : public StatusLine
{
public:
    // In place of updateStatus(): a search that found nothing says "No photos match".
    virtual void updateStatusAfterSearch(bool found) = 0;
    // In place of updateStatus(): the line starts with `said`.
    virtual void updateStatusSaying(const QString &said) = 0;
};
