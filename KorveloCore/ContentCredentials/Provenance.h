#pragma once

#include "KorveloCore/ContentCredentials/ProvenanceReport.h"

#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

// Content Credentials (C2PA manifest stores) that photo files carry: which files can carry
// them, reading and checking them into a Report, and quick presence checks, which also
// keep the metadata writers from rewriting a signed original (any rewrite breaks its
// credentials). Holds no state but settings built once; never throws; any thread.
namespace Provenance {

// File name extension, in lower case, to the MIME type a file is read under.
const QHash<QString, QString> &mimes();

// The MIME types the reader reads.
const QSet<QString> &supported();

// The MIME type of the file's extension when the reader reads that type; absent
// otherwise, and the file is then taken to carry no credentials.
std::optional<QString> mime(const QString &path);

// The file's Content Credentials, checked against the trust lists that ship with the
// program. Every failure ends in a report: a file without credentials reads as none, a RAW
// type the reader can't read as unreadable, anything broken as invalid.
Report read(const QString &path);

// The same read with the given official and interim reader settings texts.
Report readWith(const QString &path, const QString &official, const QString &interim);

// The folder of the trust files that ship with the program: "C2PA" in the resource
// folder, else the first "Resources/C2PA" holding "C2PA-TRUST-LIST.pem" at or up to seven
// levels above the executable (the build's own), else none (empty: no signer is trusted). The working
// directory is never searched: whoever chooses it would choose whom to trust.
QString trustFolder();
// The same from given starting points; an empty one is passed over.
QString trustFolderFrom(const QString &resources, const QString &executable);
// Where the installed program keeps its resources: share/korvelo beside its bin folder.
QString resourceFolder();

// The reader settings texts, built from the trust folder on first use and kept until the
// process ends: the official trust list, and that list with the older interim list.
const QString &officialJSON();
const QString &settingsJSON();

// Whether the file seems to carry credentials, without checking them: a manifest store
// where its format keeps one, in a JPEG's APP11 segments, a TIFF's (or DNG's) IFD0 tag
// 52545, an ISO base media file's (HEIF, AVIF, MP4, MOV) top-level C2PA "uuid" box, a
// PNG's "caBX" chunk or a WebP's "C2PA" chunk; or, in its XMP, the address of credentials
// kept elsewhere, which a rewrite breaks as surely. The format is told by the content, not
// the name, so a HEIF file named .jpg can't slip past the writers' guard. A file that can't
// be read, or of another type (Photoshop documents have no defined place for a manifest
// store), gives false.
bool hasCredentials(const QString &path);

// Whether the file carries a manifest store of its own, as hasCredentials finds one: what
// an export made from it can carry along (an address of credentials kept elsewhere
// carries nothing).
bool carriesManifestStore(const QString &path);

// Whether the file's XMP gives the address of credentials kept elsewhere (a remote
// manifest), without fetching them: the sheet's quick check for files without a store of
// their own. False for a file that can't be read or whose type the reader doesn't read.
bool pointsToRemoteCredentials(const QString &path);

// Whether the file is a JPEG with a JUMBF segment: see jpegHasJUMBF.
bool jpegHasJUMBFPublic(const QString &path);

// The JPEG check over the file's bytes: the marker segments from the start up to the
// first scan or the end of the image, looking for an APP11 segment of JUMBF boxes ("JP")
// whose first 64 bytes begin a manifest store, by the reader's own rule
// (Jumbf::beginsManifestStore): a file the writers refuse as signed is one the reader
// reads credentials from.
bool jpegHasJUMBF(QByteArrayView jpeg);

// The same presence check of TIFF and ISO base media files' bytes.
bool tiffHasJUMBF(QByteArrayView tiff);
bool heifHasJUMBF(QByteArrayView heif);

} // namespace Provenance
