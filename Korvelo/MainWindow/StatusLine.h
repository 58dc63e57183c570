#pragma once

// The status line below the sheet, refreshed after every change of selection.
class StatusLine
{
public:
    virtual ~StatusLine() = default;

    virtual void updateStatus() = 0;
};
