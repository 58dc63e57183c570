#include "tests/support/Fixtures.h"
#include "tests/support/TestFiles.h"

#include "KorveloCore/JpegSegments.h"

#include <QDir>

namespace Fixtures {

QString writeJpegWithCredentials(const QString &folder, const QString &name)
{
    // The C2PA manifest-store box type ("c2pa" followed by its UUID tail).
    const QByteArray uuid("c2pa\x00\x11\x00\x10\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);
    const QByteArray description = QByteArray("\x00\x00\x00\x1E", 4) + "jumd" + uuid + '\x03' + "c2pa" + '\0';
    const QByteArray superbox = QByteArray("\x00\x00\x00\x40", 4) + "jumb" + description + QByteArray(20, 'm');
    // JPEG-XT box header: "JP", box instance 1, packet sequence 1.
    const QByteArray segment = JpegSegments::segment(JpegSegments::APP11, QByteArray("JP\x00\x01\x00\x00\x00\x01", 8) + superbox);
    const QByteArray jpeg = encodeJpeg({32, 24}, Qt::darkRed);
    const QString path = QDir(folder).filePath(name);
    TestFiles::put(path, jpeg.left(2) + segment + jpeg.mid(2));
    return path;
}

} // namespace Fixtures
