#include "KorveloCore/ContentCredentials/Provenance.h"

#include "KorveloCore/ContentCredentials/C2PA.h"

#include <QFileInfo>

namespace Provenance {

const QHash<QString, QString> &mimes()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("tif"), QStringLiteral("image/tiff")},
        {QStringLiteral("tiff"), QStringLiteral("image/tiff")},
        {QStringLiteral("dng"), QStringLiteral("image/x-adobe-dng")},
        {QStringLiteral("arw"), QStringLiteral("image/x-sony-arw")},
        {QStringLiteral("nef"), QStringLiteral("image/x-nikon-nef")},
        {QStringLiteral("heic"), QStringLiteral("image/heic")},
        {QStringLiteral("hif"), QStringLiteral("image/heic")},
        {QStringLiteral("heif"), QStringLiteral("image/heif")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},
        {QStringLiteral("avif"), QStringLiteral("image/avif")},
        {QStringLiteral("mp4"), QStringLiteral("video/mp4")},
        {QStringLiteral("m4v"), QStringLiteral("video/mp4")},
        {QStringLiteral("mov"), QStringLiteral("video/quicktime")},
    };
    return table;
}

const QSet<QString> &supported()
{
    static const QSet<QString> types = C2PA::readableMimeTypes();
    return types;
}

std::optional<QString> mime(const QString &path)
{
    const QString type = mimes().value(QFileInfo(path).suffix().toLower());
    return supported().contains(type) ? std::optional<QString>(type) : std::nullopt;
}

} // namespace Provenance
