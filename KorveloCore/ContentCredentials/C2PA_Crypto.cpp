/*
 * Forwards each certificate, signature and time-stamp question to a function of the crypto module,
 * found by its exported name, and falls back to a failing value of the result type when the lookup
 * yields nothing. Digests go another way: Digest wraps a MessageDigest, and digest() is one Digest
 * used once. Each forwarding function keeps its pointer in a local static, so a lookup runs once
 * and its outcome, null included, stays for the life of the process.
 */
#include "KorveloCore/ContentCredentials/C2PA_Crypto.h"

#include "KorveloCore/VerifiedCopy/MessageDigest.h"
#include "Platform/Process/LazyModule.h"

// The crypto library works inside the crypto module (LazyModule), which a launch never
// loads. Each entry is looked up on its first call. Without the module nothing checks out:
// no subject, no time, no valid signature or trusted chain.
namespace C2PA::Crypto {

namespace {

// Nothing here compares `Function` with what the module exports: the name alone is looked up, so a
// changed parameter list must change on both sides.
template<typename Function> Function *entry(const char *name)
{
    return LazyModule::function<Function>("korvelo-crypto", name);
}

} // namespace

struct Digest::Private
{
    // The Latin-1 temporary dies when this initializer ends, so the pointer is good only during
    // MessageDigest's construction.
    explicit Private(const QString &algorithm)
        : digest(algorithm.toLatin1().constData())
    {
    }
    MessageDigest digest;
};

Digest::Digest(const QString &algorithm)
    : d(std::make_unique<Private>(algorithm))
{
}

// Defaulted here, not in the header, because unique_ptr needs the complete Private to delete it.
Digest::~Digest() = default;

bool Digest::isValid() const
{
    return d->digest.isValid();
}

void Digest::add(QByteArrayView data)
{
    d->digest.add(data);
}

QByteArray Digest::result()
{
    return d->digest.finish();
}

QByteArray digest(const QString &algorithm, QByteArrayView data)
{
    Digest digest(algorithm);
    digest.add(data);
    return digest.result();
}

std::optional<Subject> subject(const QByteArray &der)
{
    // C++ guards the initialization of a local static, so threads that call first at the same
    // moment share one lookup.
    static const auto found = entry<std::optional<Subject>(const QByteArray &)>("korveloCertificateSubject");
    return found ? found(der) : std::nullopt;
}

TimeStamp timeStamp(const QByteArray &token, QByteArrayView stamped)
{
    static const auto found = entry<TimeStamp(const QByteArray &, QByteArrayView)>("korveloTimeStamp");
    return found ? found(token, stamped) : TimeStamp{};
}

Validity validity(const QByteArray &certificateDer, const QDateTime &time)
{
    static const auto found = entry<Validity(const QByteArray &, const QDateTime &)>("korveloCertificateValidity");
    return found ? found(certificateDer, time) : Validity::unreadable;
}

Signature verify(int coseAlgorithm, const QByteArray &certificateDer, QByteArrayView signed_, QByteArrayView signature)
{
    static const auto found =
        entry<Signature(int, const QByteArray &, QByteArrayView, QByteArrayView)>("korveloVerifySignature");
    return found ? found(coseAlgorithm, certificateDer, signed_, signature) : Signature::unsupportedAlgorithm;
}

QByteArray rawSignature(QByteArrayView der, int width)
{
    static const auto found = entry<QByteArray(QByteArrayView, int)>("korveloRawSignature");
    return found ? found(der, width) : QByteArray();
}

Trust trust(const QList<QByteArray> &chainDer, const QByteArray &anchorsPem, const QByteArray &allowedList,
            const QByteArray &usages, const QDateTime &time)
{
    static const auto found = entry<Trust(const QList<QByteArray> &, const QByteArray &, const QByteArray &,
                                          const QByteArray &, const QDateTime &)>("korveloChainTrust");
    return found ? found(chainDer, anchorsPem, allowedList, usages, time) : Trust::untrusted;
}

} // namespace C2PA::Crypto
