#pragma once

// Shows the loupe's photo again from its files.
class LoupeRefresh
{
public:
    virtual ~LoupeRefresh() = default;

    virtual void refreshLoupe() = 0;
};
