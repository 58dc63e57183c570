#pragma once

#include <QByteArrayView>
#include <QString>

// Whether a photo file carries Content Credentials (a C2PA manifest store), which any
// rewrite of the file would break. Until the Content Credentials engine reads and checks
// manifests, this is a presence check of the manifest store where each format keeps it:
// a JUMBF superbox labelled "c2pa" in a JPEG's APP11 segments, in a TIFF's IFD0 tag
// 52545, or in a HEIF file's top-level C2PA "uuid" box. Only reads; never throws; any
// thread.
namespace Provenance {

// The format is told by the file's content. A file that can't be read, or of another
// type (Photoshop documents have no defined place for a manifest store), gives false.
bool hasCredentials(const QString &path);

// The JPEG check over the file's bytes: the marker segments from the start up to the
// first scan or the end of the image, looking in the first 64 bytes of each APP11
// segment's payload for a "jumb" box labelled "c2pa".
bool jpegHasJUMBF(QByteArrayView jpeg);

// The same presence check of TIFF and HEIF files' bytes.
bool tiffHasJUMBF(QByteArrayView tiff);
bool heifHasJUMBF(QByteArrayView heif);

} // namespace Provenance
