#pragma once

class QString;

// The status line below the sheet, refreshed after every change of selection.
class StatusLine
{
public:
    virtual ~StatusLine() = default;

    virtual void updateStatus() = 0;
    // In place of updateStatus() after a command whose effect the sheet may not show: the
    // status line starts with `said` until the next change.
    virtual void updateStatusSaying(const QString &said) = 0;
};
