#pragma once

#include "KorveloCore/FileFormats/Jumbf.h"

#include <QByteArray>
#include <QCborMap>
#include <QCborValue>
#include <QList>
#include <QString>

#include <optional>

// The manifests of a decoded manifest store, as the reader's checks and its JSON need
// them. Pure; any thread.
namespace C2PA {

struct Assertion
{
    QString label;
    // What its hashed URI is computed over: the superbox's description and content boxes.
    QByteArray hashed;
    // CBOR content decoded; JSON content as the CBOR form of its JSON; absent when neither.
    std::optional<QCborValue> data;
};

// A COSE_Sign1 signature with detached payload.
struct Cose
{
    QByteArray protectedHeader; // as signed
    int algorithm = 0;
    QList<QByteArray> chain; // DER, the signer's certificate first
    QByteArray signature;
    QByteArray timeStampToken; // the first "sigTst2" or "sigTst" token, if any
    bool stampsSignature = false; // a "sigTst2" token: it stamps the signature, not the claim
};

struct Manifest
{
    QString label;
    // An update manifest adds to an earlier one and carries no hard binding of its own.
    bool isUpdate = false;
    Jumbf::Box box;
    std::optional<QByteArray> claimBytes; // the claim's CBOR as signed
    QCborMap claim;                       // empty when the claim can't be decoded
    std::optional<Cose> signature;        // absent when missing or undecodable
    QList<Assertion> assertions;

    // The claim's hashed URIs of assertions: "url", "hash" and "alg".
    QList<QCborMap> assertionReferences() const;
    // The digest of a hash: the one its own map names ("alg"), else the claim's. Nothing is
    // assumed: empty when neither names one.
    QString algorithm(const QCborMap &hashed) const;
};

// The manifests of a store, in order: the last is the active one.
QList<Manifest> manifests(const Jumbf::Box &store);

// The box a "self#jumbf=" URI names, relative to `manifest` or absolute within `store`.
const Jumbf::Box *resolve(const Jumbf::Box &store, const Manifest &manifest, const QString &uri);

// An assertion superbox's CBOR content decoded, or its JSON content as CBOR; absent when
// it has neither.
std::optional<QCborValue> assertionData(const Jumbf::Box &box);

std::optional<Cose> decodeCose(const QByteArray &bytes);

// The bytes the signature covers: the COSE Sig_structure with the claim as payload.
QByteArray toBeSigned(const Cose &cose, const QByteArray &claim);

// The bytes the time-stamp's message imprint covers: the COSE countersignature structure
// over the claim, or for a "sigTst2" token over the signature encoded as a CBOR byte
// string.
QByteArray timeStamped(const Cose &cose, const QByteArray &claim);

} // namespace C2PA
