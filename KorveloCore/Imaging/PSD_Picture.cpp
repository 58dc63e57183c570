/*
 * Makes a reduced image of a PSD document's merged picture, parsing the file through a memory map.
 */
#include "KorveloCore/FileFormats/PSD.h"

#include "KorveloCore/Imaging/ImageDecoders.h"

#include <QFile>

#include <algorithm>

namespace PSD {

QImage mergedPicture(const QString &path, int maxPixel)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return {};
    // Mapped, not read: only the pages of the rows sampled are touched.
    const uchar *mapped = file.map(0, file.size());
    if (!mapped)
        return {};
    const QByteArrayView document(mapped, file.size());
    const auto size = pictureSize(document);
    if (!size)
        return {};
    const qint64 longSide = std::max(size->width(), size->height());
    // Leaves about twice the wanted size for the final scaling: a long side of 8000 with a limit
    // of 1000 gives step 4; no limit gives 1.
    const int step = maxPixel > 0 ? int(std::max<qint64>(1, longSide / (2 * qint64(maxPixel)))) : 1;
    return ImageDecoders::scaledToFit(mergedPicture(document, step), maxPixel);
}

} // namespace PSD
