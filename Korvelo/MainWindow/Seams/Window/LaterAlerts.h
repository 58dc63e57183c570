#pragma once

#include "Korvelo/Common/Windows/Alert.h"

#include <functional>

// Asks the user a question without waiting: the answer (the button's index) comes later.
class LaterAlerts
{
public:
    virtual ~LaterAlerts() = default;

    virtual void alertLater(Alert alert, std::function<void(int)> answered) = 0;
};
