#pragma once

#include <QtGlobal>

#include <algorithm>

// How large a picture a file may claim before anything is allocated for it. Pure, so the
// hand-written readers and the decoders share one rule.
namespace PixelBudget {

// No camera or scanner makes pictures beyond this; larger declared sizes are refused.
inline constexpr qint64 mostPixels = qint64(1) << 28;
// Even a flat, progressive JPEG holds no more than about a thousand pixels per byte.
inline constexpr qint64 mostPixelsPerByte = 2048;

// Whether a picture of `width` by `height` can be believed of a file of `fileBytes`:
// bounds both the absolute size and the pixels per stored byte, so a few bytes declaring
// 65535 by 65535 never reach an allocation.
inline bool isPlausible(qint64 width, qint64 height, qint64 fileBytes)
{
    if (width <= 0 || height <= 0 || width > mostPixels || height > mostPixels)
        return false;
    const qint64 pixels = width * height;
    return pixels <= mostPixels && pixels <= std::max<qint64>(fileBytes, 0) * mostPixelsPerByte;
}

} // namespace PixelBudget
