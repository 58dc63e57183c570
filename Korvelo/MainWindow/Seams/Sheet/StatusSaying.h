#pragma once

#include "Korvelo/MainWindow/Seams/Sheet/StatusLine.h"

// The status line, which also says what a search found when the sheet may not show it
// (saying what a command did is the status line's own).
class StatusSaying : public StatusLine
{
public:
    // In place of updateStatus(): a search that found nothing says "No photos match".
    virtual void updateStatusAfterSearch(bool found) = 0;
};
