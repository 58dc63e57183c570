#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

#include <optional>

// The picture descriptor that tells near-identical frames apart from different pictures:
// the coarse layout of the grey picture (the lowest frequencies of the DCT of a 32 x 32
// thumbnail, without the mean, scaled to unit length, so a brighter or flatter copy of the
// same scene keeps its layout) and the colour moments of the picture (mean and spread of
// red, green and blue). Stored as bytes: a four-byte format tag and the values as
// little-endian 32-bit floats.
//
// Distances lie between 0 and 1. Their scale is chosen so that frames of one burst (the
// camera moved by a few per cent, the picture recompressed or a little brighter, a hand
// moved) measure at most 0.3 and different pictures more, the meaning stacking gives 0.3.
//
// No state: any thread may call, several at once.
namespace FeaturePrint {

// The values of one print, read back from its bytes.
using Values = QList<float>;

// The print of a picture, or none for an empty picture.
std::optional<QByteArray> make(const QImage &picture);

// The values of stored bytes; none for bytes of another format tag or length.
std::optional<Values> read(const QByteArray &bytes);

// Whether bytes are a print of this format (tag and length).
bool isPrint(const QByteArray &bytes);

// The distance of two prints' values, from 0 (the same) to 1.
float distance(const Values &first, const Values &second);

} // namespace FeaturePrint
