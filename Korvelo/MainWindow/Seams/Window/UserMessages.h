#pragma once

#include "Korvelo/Common/Windows/Alert.h"
#include "Korvelo/MainWindow/Seams/Window/LaterAlerts.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

// What the main window tells the user: the banner over the grid, and alerts modal to the
// window, now or later.
class UserMessages : public LaterAlerts
{
public:
    // `good` shows green, `info` slate blue, neither red.
    virtual void showBanner(const QString &message, bool good, bool info) = 0;
    // The end of a metadata write while the window lives: the failures in a red banner,
    // else `banner` (when given) in a green one.
    using WriteReport = std::function<void(const QStringList &failures)>;
    virtual WriteReport bannerWhenWritten(const std::optional<QString> &banner) = 0;
    // Gives the index of the button pressed.
    virtual int runAlert(const Alert &alert) = 0;
    // A warning alert whose informative text is the error's.
    virtual void showError(const QString &title, const std::exception &error) = 0;
    // The runner tests answer alerts through, or none.
    using AlertRunner = std::function<int(const Alert &)>;
    virtual const AlertRunner &alertRunner() const = 0;
};
