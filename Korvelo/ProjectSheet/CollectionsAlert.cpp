#include "Korvelo/ProjectSheet/CollectionsAlert.h"

namespace CollectionsAlert {

std::optional<Alert> ifNotPlaced(const LightroomLink::Written &written)
{
    if (written.placed)
        return std::nullopt;
    Alert alert;
    alert.message = QStringLiteral("Lightroom won't get the project's collections");
    alert.informative = written.reason + QStringLiteral(" The project itself was saved.");
    alert.buttons = {QStringLiteral("OK")};
    return alert;
}

} // namespace CollectionsAlert
