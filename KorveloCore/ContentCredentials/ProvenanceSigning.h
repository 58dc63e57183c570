#pragma once

#include <QMap>
#include <QString>

// What the export engine needs of Content Credentials signing: whether this computer can
// sign, whether a file's type can carry a manifest, and the signing of a written export
// with the edits it declares. Until a signing identity can be set up on this computer,
// signingAvailable() answers false and the export engine writes its files unsigned,
// without a word, as it does on any computer without an identity. Any thread.
namespace Provenance {

// The edits an export's manifest declares.
struct Edits
{
    bool converted = false;
    bool resized = false;
    bool cropped = false;
    bool rotated = false;
    bool metadata = false;
    bool sharpened = false;
    bool colorConverted = false;
    bool watermarkText = false;
    bool watermarkLogo = false;
    QMap<QString, QString> fields; // XMP property name ("dc:creator") to its text

    friend bool operator==(const Edits &, const Edits &) = default;
};

// Whether signing can be attempted on this computer.
bool signingAvailable();

// Whether the file's type (by its extension) is one an export can be signed in: JPEG,
// TIFF, HEIC or WebP.
bool canSign(const QString &path);

// Signs the written export in place, naming `original` as the photo it was made from.
// Throws Korvelo::Error with the reason; the export is then left as it was, unsigned.
void sign(const QString &exportPath, const QString &original, const Edits &edits, const QString &appVersion);

} // namespace Provenance
