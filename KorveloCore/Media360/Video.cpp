#include "KorveloCore/Media360/Video.h"

#include "KorveloCore/Media360/PanoRig.h"
#include "KorveloCore/Support/FileName.h"

namespace Video {

const QSet<QString> &extensions()
{
    static const QSet<QString> set = {QStringLiteral("mov"), QStringLiteral("mp4"), QStringLiteral("m4v")};
    return set;
}

bool isVideo(const QString &path)
{
    const QString extension = FileName::lowerExtension(path);
    return extensions().contains(extension) || PanoRig::extensions().contains(extension);
}

} // namespace Video
