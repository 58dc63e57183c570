#include "KorveloCore/SpaceSaver/JpegTrailer.h"

#include "KorveloCore/FileFormats/MultiPicture.h"
#include "KorveloCore/PhotoTools/Tools_JpegFiles.h"
#include "KorveloCore/Support/WholeFile.h"

#include <QFile>

namespace JpegTrailer {

QString carry(const QString &source, const QString &written)
{
    const std::optional<QByteArray> original = WholeFile::read(source);
    std::optional<QByteArray> rewritten = WholeFile::read(written);
    if (!original || !rewritten)
        return QStringLiteral("can't read the photo");
    const std::optional<qint64> originalEnd = Tools::jpegEnd(*original);
    if (!originalEnd)
        return QStringLiteral("can't find where the photo ends");
    const qint64 primaryEnd = rewritten->size();
    const QByteArrayView trailer = QByteArrayView(*original).sliced(*originalEnd);
    const MultiPicture::Repoint repointed = MultiPicture::repoint(*rewritten, primaryEnd, *original, *originalEnd);
    if (repointed == MultiPicture::Repoint::unreadable)
        return QStringLiteral("unreadable Multi-Picture index");
    if (trailer.isEmpty() && repointed == MultiPicture::Repoint::noIndex)
        return {};
    rewritten->append(trailer);
    QFile file(written);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(*rewritten) != rewritten->size() || !file.flush())
        return file.errorString();
    return {};
}

} // namespace JpegTrailer
