/*
 * Turns a template file into a MetadataTemplate and back, and reads a photo's metadata for
 * building one. Reading goes from raw bytes to UTF-8 text to XMP, and the first step that fails
 * ends it without a template.
 */
#include "Korvelo/MetadataWindows/Templates/TemplateFiles.h"

#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/SidecarFile.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Photos/Photo.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Text/TextDecoding.h"

#include <QFileInfo>

namespace TemplateFiles {

bool isTemplateFile(const QString &path)
{
    // The last suffix decides, without opening the file: "a.b.XMP" is a template, "a.xmp.jpg" is a
    // photo.
    return QFileInfo(path).suffix().toLower() == QLatin1String("xmp");
}

std::optional<MetadataTemplate> readTemplate(const QString &path)
{
    const SidecarFile::Contents contents = SidecarFile::read(path);
    if (contents.error != 0)
        return std::nullopt;
    const std::optional<QString> text = TextDecoding::utf8(contents.bytes);
    // Any text would load as an empty template and wipe the one in the window.
    if (!text || !XMP::isWellFormed(*text) || !XMP::withDescription(*text))
        return std::nullopt;
    return MetadataTemplate::load(*text);
}

QMap<QString, QString> photoValues(const QString &path)
{
    return IPTC::read(Photo(path));
}

void save(const MetadataTemplate &t, const QString &path)
{
    AtomicFile::write(path, t.xmp().toUtf8());
}

} // namespace TemplateFiles
