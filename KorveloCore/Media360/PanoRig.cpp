#include "KorveloCore/Media360/PanoRig.h"

namespace PanoRig {

const QSet<QString> &extensions()
{
    static const QSet<QString> set = {QStringLiteral("insv"), QStringLiteral("lrv"), QStringLiteral("osv"),
                                      QStringLiteral("360")};
    return set;
}

const QSet<QString> &companionExtensions()
{
    static const QSet<QString> set = {QStringLiteral("thm"), QStringLiteral("lrf")};
    return set;
}

} // namespace PanoRig
