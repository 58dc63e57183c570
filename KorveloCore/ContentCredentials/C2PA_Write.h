#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QCborValue>
#include <QList>
#include <QString>

#include <functional>

// Our Content Credentials layer for writing: assertions in JUMBF superboxes, the claim
// that lists them by hashed URI, its COSE_Sign1 signature (with an optional RFC 3161
// time-stamp over it), the manifest and the store around them, and the hard binding that
// ties the store to the file it is embedded in. Pure values; any thread.
namespace C2PA {

// How claims get signed.
struct ClaimSigner
{
    int algorithm = -7; // COSE: ES256
    QList<QByteArray> chain; // DER, the signing certificate first
    // The COSE signature over the bytes (for ECDSA r and s side by side); throws.
    std::function<QByteArray(const QByteArray &)> sign;
    // A time-stamp token (RFC 3161) for the bytes; unset for none; throws.
    std::function<QByteArray(const QByteArray &)> timeStamp;
};

struct NewAssertion
{
    QString label;
    QCborValue data; // a CBOR box; a "stds.exif" assertion's a JSON box
};

// What a hashed URI covers: the assertion superbox's description and content box.
QByteArray assertionPayload(const NewAssertion &assertion);
// A hashed URI (SHA-256) of the bytes that `url` names.
QCborMap hashedUri(const QString &url, const QByteArray &covered);
QByteArray sha256(const QByteArray &data);

// COSE pieces: the protected header naming the algorithm and the chain, and the tagged
// COSE_Sign1 with its detached payload.
QByteArray protectedHeader(int algorithm, const QList<QByteArray> &chain);
QByteArray coseSign1(const QByteArray &protectedHeader, const QCborMap &unprotected, const QByteArray &signature);

// A manifest superbox from its assertions' payloads, the claim's CBOR and its signature's.
QByteArray manifestBox(QByteArrayView type, const QString &label, const QList<QByteArray> &assertionPayloads,
                       const QByteArray &claim, const QByteArray &signature);
// The store around the manifests' boxes, the active one last.
QByteArray storeBox(const QByteArray &manifests);

// A claim as this program makes it: its created assertions, each listed by hashed URI,
// and the claim's own fields (generator, title, instance).
struct ClaimDraft
{
    QString label; // "urn:c2pa:" and a UUID
    QCborMap fields;
    QList<NewAssertion> assertions;
};

// The claim's manifest, signed ("c2pa.claim.v2", hashes SHA-256, a time-stamp of the
// signature when the signer has an authority). Throws what the signer throws.
QByteArray signedManifest(const ClaimDraft &draft, const ClaimSigner &signer);

// A manifest box's own label, for a "self#jumbf=/c2pa/<label>" reference.
QString manifestLabel(const QByteArray &manifestBox);

} // namespace C2PA
