#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QRect>

// One rectangle of a JPEG picture, decoded without the rest: the rows above it are
// skipped (their entropy-coded data read, nothing more), the columns beside it are left
// out of the inverse DCT and the colour conversion, and decoding stops at its last row.
// It may come reduced by the DCT's own scaling (a half, a quarter or an eighth), which
// spares most of the inverse DCT and colour work where the screen shows fewer pixels than
// the rectangle holds. The loupe shows the part of a photo in view this way long before
// the whole picture is decoded. Decoded as ImageDecoders::jpeg decodes the whole (fast
// integer DCT, plain upsampling), so the pixels are those of the same rectangle cut from
// the whole picture decoded at the same scale. Any thread; safe on any bytes.
namespace JpegRegion {

struct Part
{
    QImage picture;
    // The rectangle of the stored picture the picture spans: the one asked for, clipped to
    // the picture and, when reduced, grown to whole reduced pixels.
    QRect covered;
};

// `rect` of the stored picture (pixels as stored, before any EXIF orientation), clipped
// to the picture, as 32-bit RGB, each side divided by `reduction` (1, 2, 4 or 8). A null
// picture when the bytes are no JPEG the decoder reads, a CMYK or progressive one (whose
// part costs nearly the whole), one claiming more pixels than PixelBudget believes, or
// when nothing of `rect` lies in the picture.
Part decode(QByteArrayView bytes, QRect rect, int reduction = 1);

} // namespace JpegRegion
