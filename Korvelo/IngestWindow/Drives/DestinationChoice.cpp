/*
 * Passes the folder to the shared destinations and, when no destination comes back, shows the
 * refusal that came with the answer in an alert before returning false.
 */
#include "Korvelo/IngestWindow/Drives/DestinationChoice.h"

#include "Korvelo/Common/Windows/Alert.h"
#include "Platform/Drives/Destinations.h"

#include <QWidget>

namespace DestinationChoice {

bool confirm(QWidget *window, const QString &folder)
{
    const Destinations::Choice chosen = Destinations::shared().choose(folder);
    if (!chosen.destination)
        Alert{QStringLiteral("This folder can't be a destination"), chosen.refusal, {QStringLiteral("OK")}}.runModal(window);
    return chosen.destination.has_value();
}

} // namespace DestinationChoice
