#include "KorveloCore/ContentCredentials/ProvenanceSigning.h"

#include "KorveloCore/ContentCredentials/Provenance.h"
#include "Platform/Error.h"

#include <QSet>

namespace Provenance {

bool signingAvailable()
{
    // No signing key or certificate can be made on this computer yet.
    return false;
}

bool canSign(const QString &path)
{
    static const QSet<QString> signable{QStringLiteral("image/jpeg"), QStringLiteral("image/tiff"),
                                        QStringLiteral("image/heic"), QStringLiteral("image/webp")};
    const std::optional<QString> type = mime(path);
    return type && signable.contains(*type);
}

void sign(const QString &, const QString &, const Edits &, const QString &)
{
    throw Korvelo::Error(QStringLiteral("Couldn't set up signing: no signing identity on this computer"));
}

} // namespace Provenance
