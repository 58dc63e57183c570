#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Turning a JPEG's picture upright with libjpeg-turbo: without decoding it where its size
// allows (its DCT blocks are moved and mirrored, nothing is quantised again, so the
// picture loses nothing however often it is turned), else decoded and encoded again.
// Pure; any thread.
namespace JpegTransform {

// The JPEG with its picture turned the way EXIF orientation `orientation` (2 to 8) says to
// stand it upright. None when the orientation is no turn, the bytes are no JPEG that
// libjpeg-turbo reads cleanly, or the picture's width or height is no whole number of
// blocks along an edge the turn moves: the partial blocks there would have to be cut off
// or left in place, and a re-encode is the only faithful turn. The result holds the
// picture's own segments and a JFIF or Adobe header where the original had one, no other
// metadata: what the original carried is the caller's to bring along.
std::optional<QByteArray> upright(QByteArrayView jpeg, int orientation);

// The same picture decoded, turned and encoded again at the highest quality, in its own
// colour space (grey, YCbCr or CMYK) and chroma resolution (its sampling turned with it):
// the faithful turn of a picture upright() refuses for its partial blocks
// (JpegTransform_Reencode.cpp). None when the orientation is no turn or libjpeg-turbo
// can't read the bytes whole. The result holds a JFIF header (Adobe for CMYK) and no
// other metadata, as upright()'s.
std::optional<QByteArray> reencodedUpright(QByteArrayView jpeg, int orientation);

// upright() where it can, else reencodedUpright().
std::optional<QByteArray> turnedUpright(QByteArrayView jpeg, int orientation);

} // namespace JpegTransform
