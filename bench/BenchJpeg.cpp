/*
 * Reads a JPEG whole into memory, takes its size from the header, and decodes it once at the
 * reduced size into a buffer dropped on return.
 */
#include "bench/BenchJpeg.h"

#include <QByteArray>
#include <QFile>

#include <turbojpeg.h>

#include <memory>

namespace BenchJpeg {

bool bareDecode(const QString &path, int reduction)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    const std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitDecompress(), tjDestroy);
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling, &colorspace) != 0)
        return false;
    const tjscalingfactor scale{1, reduction};
    // TJSCALED rounds up: 1080 rows at 1/8 give 135, and 4001 would give 501. The decoder picks
    // its scale from these two sizes.
    width = TJSCALED(width, scale);
    height = TJSCALED(height, scale);
    // Four bytes a pixel, matching TJPF_BGRX and the pitch of 0 (rows without padding); left
    // unfilled, as the decoder writes over it.
    QByteArray pixels(qsizetype(width) * height * 4, Qt::Uninitialized);
    return tjDecompress2(handle.get(), data, size, reinterpret_cast<unsigned char *>(pixels.data()), width, 0, height,
                         TJPF_BGRX, TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE | TJFLAG_LIMITSCANS)
           == 0;
}

} // namespace BenchJpeg
