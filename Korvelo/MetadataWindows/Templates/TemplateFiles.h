#pragma once

#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"

#include <QMap>
#include <QString>

#include <optional>

// The files of the template window's "Load…" and "Save…": template XMP files, and photos
// whose metadata a template is made from.
//
// Thread: any; each call reads or writes one file.
namespace TemplateFiles {

// Whether the template window takes `path` as a template file rather than a photo: its
// extension is "xmp" in any case.
bool isTemplateFile(const QString &path);

// The template an XMP file holds; none when the file can't be read, is larger than any
// packet, is not UTF-8 or is no XMP packet, so a wrong choice changes nothing.
std::optional<MetadataTemplate> readTemplate(const QString &path);

// A photo's field values, from the file for the types that embed them and from its
// sidecar (same name, extension "XMP") for the others; empty when there are none.
QMap<QString, QString> photoValues(const QString &path);

// Writes the template's XMP packet to `path` as UTF-8, atomically. Throws
// AtomicFile::Failure naming the file and the reason.
void save(const MetadataTemplate &t, const QString &path);

} // namespace TemplateFiles
