/*
 * Tells videos by extension alone, lists the metadata keys that hold a clip's make and model, and
 * writes lengths as text; the set and lists are built at first use and shared by reference from
 * then on.
 */
#include "KorveloCore/Media360/Video.h"

#include "KorveloCore/Media360/PanoRig.h"
#include "KorveloCore/Support/FileName.h"

#include <cmath>

namespace Video {

const QSet<QString> &extensions()
{
    static const QSet<QString> set = {
        QStringLiteral("mp4"), QStringLiteral("mov"),  QStringLiteral("mxf"),  QStringLiteral("m4v"),
        QStringLiteral("mts"), QStringLiteral("m2ts"), QStringLiteral("braw"), QStringLiteral("crm"),
        QStringLiteral("r3d"), QStringLiteral("avi"),  QStringLiteral("insv"),
    };
    return set;
}

bool isVideo(const QString &path)
{
    const QString extension = FileName::lowerExtension(path);
    return extensions().contains(extension) || PanoRig::extensions().contains(extension);
}

const QStringList &makeKeys()
{
    static const QStringList keys = {QStringLiteral("com.apple.quicktime.make"), QStringLiteral("make")};
    return keys;
}

const QStringList &modelKeys()
{
    static const QStringList keys = {QStringLiteral("com.apple.quicktime.model"), QStringLiteral("model")};
    return keys;
}

QString durationText(double seconds)
{
    if (!std::isfinite(seconds))
        return {};
    // Rounding comes before the split into units, so 59.6 gives 1:00 and 3599.5 gives 1:00:00,
    // never a 60 in the seconds place. Negative lengths become 0:00.
    const long long n = std::max(0LL, std::llround(seconds));
    if (n < 3600)
        return QStringLiteral("%1:%2").arg(n / 60).arg(n % 60, 2, 10, QLatin1Char('0'));
    // For 3725 seconds: 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, which gives 1:02:05.
    return QStringLiteral("%1:%2:%3").arg(n / 3600).arg(n / 60 % 60, 2, 10, QLatin1Char('0')).arg(n % 60, 2, 10, QLatin1Char('0'));
}

} // namespace Video
