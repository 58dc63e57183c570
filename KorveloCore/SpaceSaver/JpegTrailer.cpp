/*
 * Puts what followed the source's primary image behind the rewritten one, working on both files in
 * memory and returning a reason instead of throwing.
 */
#include "KorveloCore/SpaceSaver/JpegTrailer.h"

#include "KorveloCore/PhotoTools/Tools_JpegFiles.h"
#include "KorveloCore/Support/WholeFile.h"

#include <QFile>

namespace JpegTrailer {

QString carry(const QString &source, const QString &written)
{
    const std::optional<QByteArray> original = WholeFile::read(source);
    const std::optional<QByteArray> rewritten = WholeFile::read(written);
    if (!original || !rewritten)
        return QStringLiteral("can't read the photo");
    const std::optional<qint64> originalEnd = Tools::jpegEnd(*original);
    // Checked apart from the next step so that a source without a findable end gets its own
    // message.
    if (!originalEnd)
        return QStringLiteral("can't find where the photo ends");
    const std::optional<QByteArray> whole = Tools::withTrailer(*original, *rewritten);
    if (!whole)
        return QStringLiteral("can't point what follows the picture at it again");
    if (*whole == *rewritten)
        return {};
    QFile file(written);
    // Truncating destroys the old contents, so this comes only once the new bytes are complete.
    // flush() brings out write errors still held back by buffering.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(*whole) != whole->size() || !file.flush())
        return file.errorString();
    return {};
}

} // namespace JpegTrailer
