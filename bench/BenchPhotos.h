#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Real-sized camera files made from a natural photograph, for the benchmarks whose peers
// decode the same bytes: the compressed size, entropy and decoding time of a JPEG follow
// the picture's detail, which gradients and noise get wrong. The photograph is a camera's
// (a Sony compact's, 5640 by 3172) from the MATE desktop's backgrounds (Debian's
// mate-backgrounds); every function gives a null image or an empty path without it.
namespace BenchPhotos {

// The photograph's own file, for tools that read it themselves; empty when it is missing.
QString photograph();

// The photograph scaled and cropped to fill `size`.
QImage natural(QSize size);

// A 6000 by 4000 JPEG at quality 92, the photograph's own camera Exif with its maker
// notes, a 160 by 107 Exif thumbnail and a 1616 by 1080 large thumbnail in the
// Multi-Picture segment, laid out as a camera writes them: about 24 megapixels and
// 15 MB. `inset`, when given, shows in the middle of the picture and of its preview, a
// third of their height high (a code photographed off a screen).
QString cameraJpeg(const QString &folder, const QImage &inset = {});

// The same layout, named `name`, of `picture` (6000 by 4000): its Exif thumbnail and its
// large thumbnail are made from it.
QString cameraJpegOf(const QString &folder, const QString &name, const QImage &picture);

// cameraJpeg's bytes before the large thumbnail is added (its Exif thumbnail in place),
// for files that each get a preview of their own (MultiPictureFile::withExtraImage); empty without the photograph or exiv2.
// `folder` holds the scratch file exiv2 works on.
QByteArray cameraJpegWithoutPreview(const QString &folder);

// A CR3 laid out as Canon writes one: the movie header with the CMT directories, maker
// notes and the 160-pixel thumbnail, an XMP box, the 1620 by 1080 preview box and 24 MB of
// sensor data, about 25 MB in all.
QString canonCr3(const QString &folder);
// The same, named `name`, with `preview` (a JPEG's bytes) in its preview box.
QString canonCr3(const QString &folder, const QString &name, const QByteArray &preview);

// Photo `number` of a shoot, at `size`: one of several photographs cameras took (the one
// above and the nature photographs among the same backgrounds), in turn, cropped at a
// place of its own, mirrored on alternate rounds, with a sensor's noise of its own, so no
// two photos of a shoot are alike and each weighs and decodes as a camera's does.
QImage shootPhoto(int number, QSize size);

// A 4032 by 3024 HEIC as phones write it, with a 320 by 240 thumbnail item.
QString phoneHeic(const QString &folder);

} // namespace BenchPhotos
