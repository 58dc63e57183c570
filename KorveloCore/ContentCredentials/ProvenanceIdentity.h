#pragma once

#include "KorveloCore/ContentCredentials/C2PA_Write.h"
#include "Platform/Errors/Error.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

typedef struct evp_pkey_st EVP_PKEY;

// This computer's Content Credentials signing identity: one P-256 key kept in the
// desktop's keyring (its PKCS #8 bytes are the item; never a file), and the store folder
// where the certificate chain for that key lives ("certificate-chain.pem", leaf first,
// and "certificate-source", which kind of chain it is). Until the authority's certificate
// is installed the chain is a test chain made here for the key. Test-store mode
// ("KV_C2PA_TEST_STORE" set) keeps a separate folder and keyring item; ephemeral mode
// ("KV_C2PA_EPHEMERAL" set) keeps a software key and its test chain in memory for the
// run, touching neither. The keyring must be reachable from the calling thread (see
// Keyring::lookUpNow). Failing to get a key or chain throws Korvelo::Error, whose sentence
// begins "Couldn't set up signing: ". Nothing is cached: an installed certificate serves
// the very next signing.
namespace Provenance::Identity {

// A P-256 signing key in memory.
class Key
{
public:
    explicit Key(std::shared_ptr<EVP_PKEY> key);

    // ECDSA with SHA-256 over `data`, DER-encoded as OpenSSL gives it. Throws.
    QByteArray sign(const QByteArray &data) const;
    // The public key as a SubjectPublicKeyInfo, DER: what a certificate for it carries.
    QByteArray publicKey() const;
    EVP_PKEY *handle() const { return m_key.get(); }

private:
    std::shared_ptr<EVP_PKEY> m_key;
};

bool isTestStore();
bool isEphemeral();

// Which kind of chain is installed; stored by these names. `own` is the user's own
// certificate, whose key the keyring keeps apart from the one this computer made.
enum class Source { selfMade, staging, production, own };
QString toString(Source source);

// The keyring service: the application id followed by ".c2pa.signing", then ".test" in
// test-store mode. The key made here is the item of account "se-p256", the key of the
// user's own certificate that of "own-p256".
QString service();

// The keyring account of the key of the user's own certificate.
inline constexpr char ownKeyAccount[] = "own-p256";

// "Content Credentials" (or "Content Credentials (test)") in the program's support
// folder. Not created here.
QString folder();

// The identity's failure: "Couldn't set up signing: " and the reason.
Korvelo::Error noSigner(const QString &reason);

// Keeps a key's PKCS #8 bytes as the keyring item of `account`, replacing an earlier one.
// Throws noSigner saying why it couldn't: refused, no keyring, or no answer in time.
void storeKey(const QString &account, const QByteArray &pkcs8);

// Keeps the chain files beside their old names under ".replaced-" and the UTC time, and
// logs why: a chain that can't serve the key may still be a bought certificate.
void setAsideChain(const QString &why);

// The signing key: the keyring's when it holds a usable one, else a new one stored there;
// in ephemeral mode the run's own, made with its test chain on first use.
// A new key can't use a chain stored for an earlier one, so that chain and its source
// note are set aside under ".replaced-" and the UTC time, never deleted: a bought
// certificate must stay findable. With no keyring to ask (none running, refused), a
// locked one that wasn't opened, or one that doesn't answer in time
// (Keyring::answerLimit) this fails and changes nothing, since the key may well be there.
// With the user's own certificate installed the key is that certificate's, never made here.
Key key();

// Whether exports may be signed: once a certificate is set up (the user's own, the
// authority's, or this computer's test certificate, chosen by the user) or a test mode is
// set. Makes nothing.
bool signingAvailable();

// Sets up the user's own certificate and key from a file (`SigningCrypto::ownCertificate`):
// the key is kept in the keyring, the chain in the store, and the chain before it set
// aside. Throws Korvelo::Error with the sentence to show; a refused file changes nothing.
void useOwnCertificate(const QByteArray &file, const QString &password);

// Sets up this computer's test certificate, making the key (the keyring is asked) and
// the chain when there are none; a chain of the user's own is set aside first. Throws as
// chain() does.
void useTestCertificate();

// The installed chain's kind: selfMade unless the chain file exists and its note reads
// "staging" or "production" exactly (white space around it aside).
Source source();

// When the installed signing certificate stops being valid; none without one.
std::optional<QDateTime> expiry();

// The PEM chain to sign with: the stored one when it is for the key, else a test chain
// made for the key and stored. A stored chain made for another key is set aside under
// ".replaced-" and the UTC time, never overwritten: it may be a bought certificate.
QString chain();

// Writes the chain (leaf first) and then its source note, each whole and atomically,
// making the store folder when needed. Throws.
void storeChain(const QString &pem, Source source);

// Every "CERTIFICATE" block of the text that parses, DER, in text order; never fails.
QList<QByteArray> certificates(const QString &pem);

// Whether the text's first certificate is for the key (nothing else is looked at).
bool matches(const QString &pem, const Key &key);

// The time-stamp authority ("c2paTimestampURL"); none when unset or not a URL.
std::optional<QUrl> timestampURL();

// How claims are signed with the key and its chain (ES256, r and s side by side), time-
// stamped by the authority when one is given.
C2PA::ClaimSigner signer(const std::optional<QUrl> &timestampURL);

// The expected subject's organisation and country, which the signing certificate must
// carry after its common name "Korvelo".
inline constexpr char organization[] = "Korvelo Software";
inline constexpr char country[] = "GB";

// A test chain for the key: a throw-away root ("not trusted") and below it a leaf for the
// key with the expected subject and the Content Credentials key purposes, both valid from
// five minutes ago for 365 days. Leaf first, PEM. Throws.
QString selfMadeChain(const Key &key);

// A PKCS #10 request for the key with the expected subject, PEM. Throws.
QString certificateRequest();

// Checks a chain from the authority (it must hold a certificate, its first for this key,
// issued to the expected subject) and stores it whole, with its source. Throws
// Korvelo::Error with the sentence to show; a refused chain changes nothing.
void installCertificate(const QString &pem, Source source);

// Whether the installed chain is anything but the authority's or the user's own.
bool isTestCertificate();

} // namespace Provenance::Identity
