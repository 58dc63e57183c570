#pragma once

// Shows the info window of the photos acted on.
class InfoShowing
{
public:
    virtual ~InfoShowing() = default;

    virtual void showInfo() = 0;
};
