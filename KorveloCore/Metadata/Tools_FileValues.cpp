#include "KorveloCore/Metadata/Tools.h"

#include "KorveloCore/FileFormats/PSD.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/XmpNamespace.h"

#include <QFileInfo>

#include <cmath>

namespace Tools {

void setResolution(const Photo &photo, double ppi, const std::optional<QString> &backupRoot)
{
    const QString extension = QFileInfo(photo.url()).suffix().toLower();
    if (PSD::extensions().contains(extension))
        throw XMP::WriteError::wouldBreakFile(photo.url());
    if (embeddedMetadataExtensions().contains(extension))
        throw XMP::WriteError::cannotEdit(photo.url());
    const QString rational = QStringLiteral("%1/10000").arg(std::llround(ppi * 10000));
    const auto tiff = [](const char *name) {
        return XMP::Field{QStringLiteral("tiff"), QString::fromLatin1(name), XmpNamespace::tiff};
    };
    patchSidecar(photo, backupRoot, [&](const QString &text) {
        const QString resolution = XMP::set(tiff("YResolution"), rational, XMP::set(tiff("XResolution"), rational, text));
        return XMP::set(tiff("ResolutionUnit"), QStringLiteral("2"), resolution);
    });
}

void deleteIPTC(const Photo &photo, const std::optional<QString> &backupRoot)
{
    IPTC::Changes removals;
    for (const IPTC::Field &field : IPTC::fields()) {
        if (field.kind != IPTC::Kind::Contact)
            removals.insert(field.id, std::nullopt);
    }
    for (const IPTC::ContactPart &part : IPTC::contactParts())
        removals.insert(part.id, std::nullopt);
    IPTC::write(removals, photo, backupRoot);
}

} // namespace Tools
