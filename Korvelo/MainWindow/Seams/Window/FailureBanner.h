#pragma once

#include <QString>

#include <functional>

// A red banner for the failures that background work reports after it was started.
class FailureBanner
{
public:
    virtual ~FailureBanner() = default;
    // Shows a sentence in a red banner as long as the window lives; safe to call after it
    // went, when it does nothing.
    virtual std::function<void(const QString &)> redBanner() = 0;
};
