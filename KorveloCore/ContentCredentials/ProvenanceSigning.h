#pragma once

#include <QByteArray>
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

// Throws Korvelo::Error with the reason when this computer's signing identity can't be
// had (no keyring to ask, one that doesn't answer in time); makes the test chain when the
// key has none. Asked once before an export writes anything, so that an identity that
// can't sign fails the run at once rather than each file after its wait.
void checkSigner();

// The export's bytes signed, naming `original` as the photo it was made from; the type
// and title come from `exportPath`, where the bytes will be written (nothing is read or
// written there). Throws Korvelo::Error with the reason.
QByteArray signedBytes(const QByteArray &exportBytes, const QString &exportPath, const QString &original, const Edits &edits,
                       const QString &appVersion);

// Signs the written export in place, as signedBytes signs its bytes. Throws
// Korvelo::Error with the reason; the export is then left as it was, unsigned.
void sign(const QString &exportPath, const QString &original, const Edits &edits, const QString &appVersion);

} // namespace Provenance
