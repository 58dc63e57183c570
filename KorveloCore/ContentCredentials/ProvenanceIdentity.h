#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

typedef struct evp_pkey_st EVP_PKEY;

// This computer's Content Credentials signing identity: one P-256 key kept in the
// desktop's keyring (its PKCS #8 bytes are the item; never a file), and the store folder
// where the certificate chain for that key lives. Test-store mode ("KV_C2PA_TEST_STORE"
// set) keeps a separate folder and keyring item. The keyring must be reachable from the
// calling thread (see Keyring::lookUpNow). Failures throw Korvelo::Error, whose sentence
// begins "Couldn't set up signing: ".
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

// The keyring service: the application id followed by ".c2pa.signing", then ".test" in
// test-store mode. The key is the item of account "se-p256".
QString service();

// "Content Credentials" (or "Content Credentials (test)") in the program's support
// folder. Not created here.
QString folder();

// The signing key: the keyring's when it holds a usable one, else a new one stored there.
// A new key can't use a chain stored for an earlier one, so that chain and its source
// note are set aside under ".replaced-" and the UTC time, never deleted: a bought
// certificate must stay findable. With no keyring to ask (none running, locked, refused)
// this fails and changes nothing, since the key may well be there.
Key key();

} // namespace Provenance::Identity
