#pragma once

#include <QString>

#include <optional>

// Event catalogues for Lightroom Classic.
namespace LightroomCatalog {

// Why no catalogue can be made on this computer; nullopt when one can. Lightroom Classic
// has no Linux version, so there is nothing to make catalogues for or to open them in.
std::optional<QString> unavailable();

} // namespace LightroomCatalog
