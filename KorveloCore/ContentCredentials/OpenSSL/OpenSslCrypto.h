#pragma once

#include "KorveloCore/ContentCredentials/C2PA_Crypto.h"

// C2PA::Crypto's certificates, signatures and time-stamps through OpenSSL, inside the
// crypto module (LazyModule): only Content Credentials need them, and OpenSSL resolves
// thousands of names when it loads. Reached through C2PA::Crypto, which documents each.
namespace OpenSslCrypto {

std::optional<C2PA::Crypto::Subject> subject(const QByteArray &der);
C2PA::Crypto::TimeStamp timeStamp(const QByteArray &token, QByteArrayView stamped);
C2PA::Crypto::Validity validity(const QByteArray &certificateDer, const QDateTime &time);
C2PA::Crypto::Signature verify(int coseAlgorithm, const QByteArray &certificateDer, QByteArrayView signed_,
                               QByteArrayView signature);
QByteArray rawSignature(QByteArrayView der, int width);
C2PA::Crypto::Trust trust(const QList<QByteArray> &chainDer, const QByteArray &anchorsPem,
                          const QByteArray &allowedList, const QByteArray &usages, const QDateTime &time);

} // namespace OpenSslCrypto
