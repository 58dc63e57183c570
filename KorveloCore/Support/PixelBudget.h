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
// The memory one decode may hold at once for its pixels. A file within the limits above
// may still declare a gigabyte of them; a picture past this is read at reduced size a
// band at a time where the decoder can, and refused where it can't.
inline constexpr qint64 mostDecodeBytes = qint64(256) << 20;

// Whether a whole picture of `width` by `height` at `bytesPerPixel` fits the decode budget.
inline bool fitsDecode(qint64 width, qint64 height, qint64 bytesPerPixel)
{
    return width > 0 && height > 0 && width * height <= mostDecodeBytes / bytesPerPixel;
}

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
