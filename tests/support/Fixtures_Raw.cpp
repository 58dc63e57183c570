/*
 * Writes a TIFF header and one IFD with just a maker and a rating.
 */
#include "tests/support/Fixtures.h"
#include "tests/support/TiffIfd.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace Fixtures {

QString writeRatedRaw(const QString &folder, const QString &name, quint16 stars)
{
    TiffIfd ifd0;
    // Tag 271 (0x010F) is Make.
    ifd0.setAscii(271, QStringLiteral("NIKON CORPORATION"));
    ifd0.setShort(18246, stars); // Rating, where cameras that rate in the camera put it
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    // The IFD sits at offset 8, right after the header; 0 means no further IFD follows.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(TiffIfd::header() + ifd0.bytes(8, 0)) < 0)
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

} // namespace Fixtures
