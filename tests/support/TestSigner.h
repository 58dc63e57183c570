#pragma once

#include <QByteArray>
#include <QCborValue>
#include <QList>
#include <QString>

#include <memory>

// Content Credentials made in the test: a throwaway certificate authority and a signing
// certificate below it, and JPEGs signed with them, so that the reader meets manifest
// stores as signing software writes them (claim, assertions, COSE signature, JUMBF boxes
// in APP11 segments).
class TestSigner
{
public:
    enum class Key { p256, p384, p521, rsaPss, ed25519 };

    struct Assertion
    {
        QString label;
        QCborValue data; // written as a CBOR box; a "stds.exif" one as a JSON box
    };

    struct Options
    {
        QString manifestLabel = QStringLiteral("urn:uuid:6b5f9f38-95b6-4c1a-a4f5-08c2c7a9e001");
        QList<Assertion> assertions;
        bool wrongAssertionHash = false; // the claim names a hash the assertion doesn't have
        bool brokenSignature = false;    // one bit of the signature flipped
        int segmentPayload = 65533;      // the most box bytes an APP11 segment takes
    };

    explicit TestSigner(Key key = Key::p256, const QString &organization = QStringLiteral("Korvelo Test"),
                        const QString &commonName = QStringLiteral("Test Signer"));
    ~TestSigner();

    // The authority's certificate, PEM, for a trust list.
    QByteArray anchorPem() const;
    // The SHA-256 of the signing certificate, base64, for an allowed list.
    QByteArray leafHash() const;

    // The JPEG with a manifest store inserted after its start-of-image marker.
    QByteArray signJpeg(const QByteArray &jpeg, const Options &options) const;
    QByteArray signJpeg(const QByteArray &jpeg) const { return signJpeg(jpeg, Options()); }

    // Reader settings JSON trusting `anchors` (PEM) and `allowed` hashes, asking for one of
    // the extended key `usages`. The signing certificate carries emailProtection.
    static QString settings(const QByteArray &anchors, const QByteArray &allowed = {}, const QByteArray &usages = {});

private:
    struct Private;
    std::unique_ptr<Private> d;
};
