#pragma once

#include "Korvelo/Common/Alert.h"
#include "Korvelo/MainWindow/LaterAlerts.h"

#include <QString>

#include <exception>
#include <functional>

// What the main window tells the user: the banner over the grid, and alerts modal to the
// window, now or later.
class UserMessages : public LaterAlerts
{
public:
    // `good` shows green, `info` slate blue, neither red.
    virtual void showBanner(const QString &message, bool good, bool info) = 0;
    // Gives the index of the button pressed.
    virtual int runAlert(const Alert &alert) = 0;
    // A warning alert whose informative text is the error's.
    virtual void showError(const QString &title, const std::exception &error) = 0;
    // The runner tests answer alerts through, or none.
    using AlertRunner = std::function<int(const Alert &)>;
    virtual const AlertRunner &alertRunner() const = 0;
};
