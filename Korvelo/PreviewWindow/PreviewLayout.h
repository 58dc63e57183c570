#pragma once

#include <optional>

// How the preview window arranges its photos; the numbers are stored in "previewLayout".
enum class PreviewLayout {
    Single = 0,     // the current photo alone
    Portraits = 1,  // two side by side, the reference on the left
    Landscapes = 2, // two one above the other, the reference on top
};

inline std::optional<PreviewLayout> previewLayoutFrom(long long raw)
{
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return PreviewLayout(raw);
}
