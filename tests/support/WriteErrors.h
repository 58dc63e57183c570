#pragma once

#include "KorveloCore/Metadata/XMP.h"

#include <functional>
#include <optional>

// The XMP::WriteError a call throws, or none when it returns.
inline std::optional<XMP::WriteError> writeError(const std::function<void()> &call)
{
    try {
        call();
    } catch (const XMP::WriteError &error) {
        return error;
    }
    return std::nullopt;
}
