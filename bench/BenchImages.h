#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Camera-like files for the image benchmarks, written into a folder.
namespace BenchImages {

// Smooth gradients with sensor-like noise, so the JPEG weighs and decodes like a camera's
// (about 9 MB for 24 megapixels at quality 92); `seed` varies the noise.
QImage photoLike(QSize size, quint32 seed = 7);

// A 6000 by 4000 picture of 100-pixel tiles in changing hues, for the loupes' pans.
QImage tiled24MP();

// A 6000 by 4000 JPEG at quality 92 with the 160-pixel Exif thumbnail cameras embed (too
// small for a 400-pixel thumbnail) and, as most cameras write it, a 1616 by 1080 large
// thumbnail in its Multi-Picture segment; without that, the image itself is decoded.
QString cameraJpeg(const QString &folder, bool withLargeThumbnail);

// A CR3 laid out as Canon writes one, with its 1620 by 1080 preview JPEG.
QString canonCr3(const QString &folder);

} // namespace BenchImages
