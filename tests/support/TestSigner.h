#pragma once

#include "KorveloCore/ContentCredentials/C2PA_Embed.h"
#include "KorveloCore/ContentCredentials/C2PA_Write.h"

#include <QByteArray>
#include <QCborValue>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// Content Credentials made in the test: a throwaway certificate authority and a signing
// certificate below it, and JPEGs (and other files) signed with them through the
// program's own writer, with the faults a reader must catch put in on demand (a wrong
// assertion hash, a broken signature, odd keys, time-stamps and exclusions).
class TestSigner
{
public:
    // rsaPss signs with PSS from a plain RSA key; rsaPssOnly's key is one restricted to PSS.
    enum class Key { p256, p384, p521, rsaPss, rsaPssOnly, ed25519 };

    // Written as a CBOR box; a "stds.exif" one as a JSON box.
    using Assertion = C2PA::NewAssertion;

    struct Options
    {
        QString manifestLabel = QStringLiteral("urn:uuid:6b5f9f38-95b6-4c1a-a4f5-08c2c7a9e001");
        QList<Assertion> assertions;
        bool wrongAssertionHash = false; // the claim names a hash the assertion doesn't have
        bool brokenSignature = false;    // one bit of the signature flipped
        bool unlistedBinding = false;    // the data hash is in the store, but the claim doesn't list it
        // A second exclusion overlapping the store's last byte and reaching this many bytes
        // past it; the data hash leaves out both.
        qint64 exclusionOverhang = 0;
        // An update manifest, added after the file was signed: its parent ingredient names
        // the first manifest, it has no hard binding of its own, and the store grows where
        // it lies.
        bool update = false;
        // The update also takes in a component whose manifest, binding another file, lies
        // between the first manifest and the update in the store.
        bool componentBeforeUpdate = false;
        int segmentPayload = 65533;      // the most box bytes an APP11 segment takes
        QString format = QStringLiteral("image/jpeg");
        QDateTime timeStamp; // when valid, a time-stamp token stating it goes with the signature
        bool timeStampElsewhere = false; // that token stamps other bytes than this claim's
        bool timeStampV2 = false;        // a second-generation token ("sigTst2"): it stamps the signature
        bool timeStampMalformed = false; // the token's bytes are no time-stamp at all
        bool unnamedHashAlgorithm = false; // neither the claim, its hashed URIs nor the data hash names one
        // What the signature's protected header names as its algorithm in place of the key's
        // (a COSE number, or anything else); null names none. The signature is still the key's.
        QCborValue statedAlgorithm = QCborValue(QCborValue::Undefined);
    };

    // The signing certificate expires a year from now, or at `expires`.
    explicit TestSigner(Key key = Key::p256, const QString &organization = QStringLiteral("Korvelo Test"),
                        const QString &commonName = QStringLiteral("Test Signer"), const QDateTime &expires = {});
    ~TestSigner();

    // The authority's certificate, PEM, for a trust list.
    QByteArray anchorPem() const;
    // The SHA-256 of the signing certificate, base64, for an allowed list.
    QByteArray leafHash() const;

    // The JPEG with a manifest store inserted after its start-of-image marker.
    QByteArray signJpeg(const QByteArray &jpeg, const Options &options) const;
    QByteArray signJpeg(const QByteArray &jpeg) const { return signJpeg(jpeg, Options()); }
    // An 8 by 8 grey TIFF whose IFD0 carries a manifest store in tag 52545.
    QByteArray signTiff(const Options &options) const;
    // The PNG with a manifest store in a "caBX" chunk after its header chunk.
    QByteArray signPng(const QByteArray &png, const Options &options) const;
    // The WebP with a manifest store in a "C2PA" chunk at its end.
    QByteArray signWebp(const QByteArray &webp, const Options &options) const;
    // The ISO base media file (HEIF, AVIF, MP4) with a C2PA "uuid" box after its "ftyp"
    // box, bound by a BMFF hash of version 3 that leaves out that box, "ftyp" and "mfra".
    // A HEIF file's item offsets move with the boxes after the new box, so it still decodes.
    // An update manifest goes into a box of its own at the end, the first box's purpose
    // becoming "original".
    QByteArray signBmff(const QByteArray &file, const Options &options) const;

    // Reader settings JSON trusting `anchors` (PEM) and `allowed` hashes, asking for one of
    // the extended key `usages`. The signing certificate carries emailProtection.
    static QString settings(const QByteArray &anchors, const QByteArray &allowed = {}, const QByteArray &usages = {});

private:
    QByteArray sign(const Options &options, const std::function<C2PA::Embedded(const QByteArray &)> &embed) const;

    struct Private;
    std::unique_ptr<Private> d;
};
