#include "KorveloCore/FileFormats/MetadataBytes.h"

#include "KorveloCore/FileFormats/JpegSegments.h"

#include <QFile>

namespace MetadataBytes {

std::optional<QByteArray> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (!JpegSegments::isJpeg(file.peek(2))) {
        QByteArray bytes = file.readAll();
        return file.error() == QFileDevice::NoError ? std::optional<QByteArray>(bytes) : std::nullopt;
    }
    for (qint64 size = 256 * 1024;; size *= 4) {
        if (!file.seek(0))
            return std::nullopt;
        const QByteArray head = file.read(size);
        if (file.error() != QFileDevice::NoError)
            return std::nullopt;
        const JpegSegments::Stop stop = JpegSegments::walk(head).stop;
        // A walk cut short by the end of the piece read goes on with a larger piece.
        if (head.size() < size || (stop != JpegSegments::Stop::EndOfData && stop != JpegSegments::Stop::BadLength))
            return head;
    }
}

} // namespace MetadataBytes
