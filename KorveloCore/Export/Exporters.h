#pragma once

#include "KorveloCore/Export/ExportSettings.h"
#include "KorveloCore/Metadata/Templates/Variables.h"
#include "KorveloCore/Photos/Photo.h"

#include <QList>
#include <QString>

#include <functional>

// Lists of photos turned into something other than photo files: a text list (comma-
// separated values or free lines), an XML list of each photo's facts and IPTC values, a
// KML map of the photos with a GPS position and its zipped KMZ form, and a static web
// gallery. No state; each runs on the caller's thread.
namespace Exporters {

struct Item
{
    Photo photo;
    Variables::Context context;
};

// Text for XML, KML and HTML: & < > and the double quote escaped, and the characters XML
// 1.0 forbids (control characters other than tab, line feed and carriage return, lone
// surrogates, U+FFFE and U+FFFF) left out, so one odd caption can't make every reader
// refuse the whole file.
QString escaped(const QString &text);

// The header (when not empty) and one line per item. A template with a comma and no tab
// makes comma-separated values, each piece expanded and quoted when it needs to be;
// otherwise the template is expanded whole and its line breaks become spaces.
QString text(const QList<Item> &items, const QString &header, const QString &line);

QString xml(const QList<Item> &items);

struct Kml
{
    QString text;
    int placed = 0; // the placemarks written
};
Kml kml(const QList<Item> &items, const QString &name);

// A zip archive at `target` holding the KML text as "doc.kml". Throws
// Exporter::Failure::unwritable naming the target.
void writeKMZ(const QString &kml, const QString &target);

// Writes the gallery into `folder` ("images", "thumbs", "pages", "style.css",
// "index.html") and returns the index's path. The first failure ends it and is passed on
// (Exporter::Failure, AtomicFile::Failure); what was written before stays.
QString webGallery(const QList<Item> &items, const QString &title, const QString &caption, const QString &folder,
                   const ExportSettings &large, const std::function<void(double)> &progress = {});

} // namespace Exporters
