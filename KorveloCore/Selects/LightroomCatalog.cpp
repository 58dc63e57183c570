#include "KorveloCore/Selects/LightroomCatalog.h"

namespace LightroomCatalog {

std::optional<QString> unavailable()
{
    return QStringLiteral("Lightroom Classic isn't made for Linux, so Korvelo can't make or open its catalogues on "
                          "this computer.");
}

} // namespace LightroomCatalog
