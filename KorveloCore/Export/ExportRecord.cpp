/*
 * Writes the source photo's name into an export's XMP and tests files for that property; both
 * functions share one property definition, and the test asks only whether it is present, not what
 * it says.
 */
#include "KorveloCore/Export/ExportRecord.h"

#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/XmpNamespace.h"

namespace {

const XMP::Field exportedFromProperty{QStringLiteral("korvelo"), QStringLiteral("ExportedFrom"), XmpNamespace::korvelo};

} // namespace

QString ExportRecord::marked(const QString &packet, const QString &sourceName)
{
    return XMP::set(exportedFromProperty, sourceName, packet);
}

bool ExportRecord::isExport(const QString &path)
{
    const std::optional<QString> packet = IPTC::embeddedXMP(path);
    return packet && XMP::holds(exportedFromProperty, *packet);
}
