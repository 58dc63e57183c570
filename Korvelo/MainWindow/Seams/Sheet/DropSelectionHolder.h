#pragma once

// Holds the files dropped or handed over to open, to select once they show; a change of
// selection by the user makes it let them go.
class DropSelectionHolder
{
public:
    virtual ~DropSelectionHolder() = default;

    virtual void forgetDropSelection() = 0;
};
