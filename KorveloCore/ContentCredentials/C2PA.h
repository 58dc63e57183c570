#pragma once

#include "Platform/Errors/Error.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

// Our Content Credentials layer for reading: finds the C2PA manifest store a file carries
// (JUMBF boxes), decodes its claims and assertions (CBOR), checks their hashes, the COSE
// signature and the signer's certificate chain, and gives the store as JSON with the
// verification results the settings asked for. Pure values; any thread.
namespace C2PA {

// A failure of any step. The sentence is the description: for a file without a manifest
// store it contains "JumbfNotFound", for a store without the active manifest
// "ManifestNotFound".
class Error : public Korvelo::Error
{
public:
    using Korvelo::Error::Error;
};

// What a reader is to check, read from a settings JSON text: "verify" →
// "verify_after_reading" and "verify_trust", "trust" → "trust_anchors" (PEM certificates),
// "allowed_list" (SHA-256 hashes of certificates, base64 or hex, one a line) and
// "trust_config" (the extended key usages a signing certificate must carry one of, dotted,
// one a line). Lines beginning "#" are comments. Unknown keys are ignored; a text that is
// no JSON object throws.
struct Settings
{
    bool verifyAfterReading = true;
    bool verifyTrust = true;
    QByteArray trustAnchors;
    QByteArray allowedList;
    QByteArray usages;

    static Settings fromJson(const QString &json);
};

// The MIME types a Reader reads.
QSet<QString> readableMimeTypes();

// The bytes of the manifest store the file carries, where its type keeps one; empty when
// it carries none. Throws Error when the file can't be read or its store box is damaged.
QByteArray storeOf(const QString &mimeType, const QString &path);

// The address the file's XMP gives for credentials kept elsewhere; absent when it gives
// none. Nothing is fetched. Throws Error when the file can't be read.
std::optional<QString> remoteManifestOf(const QString &mimeType, const QString &path);

// The manifest store of one file, read and checked when made. Throws Error when the file
// can't be read, carries no manifest store, or the store can't be decoded. A file whose XMP
// gives the address of a store kept elsewhere reads as a store without manifests whose
// "remote_manifest" is that address (never fetched); a store whose active manifest comes
// from the drafts before the standard, as one without manifests whose "prerelease" is true.
class Reader
{
public:
    Reader(const Settings &settings, const QString &mimeType, const QString &path);

    // The manifest store with its verification results, as compact JSON.
    const QString &json() const { return m_json; }

private:
    QString m_json;
};

} // namespace C2PA
