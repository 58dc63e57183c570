#pragma once

class SheetWatch;

// The watch on the shown sheet's folders, whose reports the window hands on.
class SheetWatching
{
public:
    virtual ~SheetWatching() = default;
    virtual SheetWatch &sheetWatch() = 0;
};
