#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Pictures and camera files for the rendering tests: a scene to line up and grade, and
// DNGs of known sensor data made with libtiff.
namespace RenderFixtures {

// A picture with edges everywhere, the same for the same seed: overlapping coloured
// ellipses on a gradient.
QImage scene(QSize size, quint32 seed);

// A DNG whose sensor saw `picture` through an RGGB Bayer filter: 16-bit linear samples in
// sRGB's own primaries, neutral white balance, with `xmp` embedded when given. With a
// `preview`, that comes first as an 8-bit RGB reduced picture and the sensor data in its
// sub-directory, as DNG converters write them.
QString writeDng(const QString &folder, const QString &name, const QImage &picture, const QByteArray &xmp = {},
                 const QImage &preview = {});

} // namespace RenderFixtures
