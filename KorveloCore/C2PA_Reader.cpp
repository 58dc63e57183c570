#include "KorveloCore/C2PA.h"

namespace C2PA {

QSet<QString> readableMimeTypes()
{
    return {QStringLiteral("image/jpeg")};
}

Reader::Reader(const Settings &, const QString &, const QString &)
{
    throw Error(QStringLiteral("JumbfNotFound: no manifest store"));
}

} // namespace C2PA
