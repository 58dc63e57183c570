#include "KorveloCore/Media360/Video.h"

namespace Video {

const QSet<QString> &extensions()
{
    static const QSet<QString> set = {QStringLiteral("mov"), QStringLiteral("mp4"), QStringLiteral("m4v")};
    return set;
}

} // namespace Video
