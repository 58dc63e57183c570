#pragma once

#include <QByteArray>

// Time-stamp requests made and answers checked through OpenSSL, inside the crypto module
// (LazyModule): only signing with a time-stamp authority needs them. Reached through
// TimeStampAuthority. What fails throws std::runtime_error with the words that follow
// "the time-stamp authority " ("refused, or stamped something else").
namespace OpenSslTimeStamps {

// An RFC 3161 request, DER, for the SHA-256 of `data`, with a random nonce, asking for the
// authority's certificate.
QByteArray request(const QByteArray &data);

// The token (DER) of the authority's answer to that request: its imprint and nonce must
// answer the request.
QByteArray token(const QByteArray &requestDer, const QByteArray &answer);

} // namespace OpenSslTimeStamps
