#pragma once

#include "Korvelo/Common/Windows/Alert.h"
#include "KorveloCore/Selects/LightroomLink.h"

#include <optional>

// What a project-creating window tells the user when the project's collections job could
// not be left for Lightroom: the project stands, Lightroom won't hear of it, and why.
namespace CollectionsAlert {

// None when the job was placed.
std::optional<Alert> ifNotPlaced(const LightroomLink::Written &written);

} // namespace CollectionsAlert
