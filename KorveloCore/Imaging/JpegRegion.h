#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QRect>

// One rectangle of a JPEG picture at full size, decoded without the rest: the rows above
// it are skipped (their entropy-coded data read, nothing more), the columns beside it are
// left out of the inverse DCT and the colour conversion, and decoding stops at its last
// row. The loupe shows the part of a photo in view this way long before the whole picture
// is decoded. Decoded as ImageDecoders::jpeg decodes the whole (fast integer DCT, plain
// upsampling), so the pixels are those of the same rectangle cut from the whole picture.
// Any thread; safe on any bytes.
namespace JpegRegion {

// `rect` of the stored picture (pixels as stored, before any EXIF orientation), clipped
// to the picture, as 32-bit RGB. Null when the bytes are no JPEG the decoder reads, a CMYK
// or progressive one (whose part costs nearly the whole), one claiming more pixels than
// PixelBudget believes, or when nothing of `rect` lies in the picture.
QImage decode(QByteArrayView bytes, QRect rect);

} // namespace JpegRegion
