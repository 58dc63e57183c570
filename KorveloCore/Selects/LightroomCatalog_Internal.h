#pragma once

// What LightroomCatalog's source files share, for them only.

#include "KorveloCore/Selects/LightroomCatalog.h"

namespace LightroomCatalog::Internal {

// A catalogue that could not be made: the copy's failure, with what went wrong.
[[noreturn]] inline void fail(const QString &detail)
{
    throw Failure(Failure::Kind::copy, detail);
}

} // namespace LightroomCatalog::Internal
