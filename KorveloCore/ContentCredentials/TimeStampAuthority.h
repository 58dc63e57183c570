#pragma once

#include <QByteArray>
#include <QUrl>

// Time-stamps from an RFC 3161 authority over HTTP: a SHA-256 imprint of the bytes is
// sent, the authority's signed token comes back. Blocks its thread (any thread) for at
// most 30 seconds.
namespace TimeStampAuthority {

// The token (DER) stamping the bytes. Throws Korvelo::Error saying why when the authority
// can't be reached, takes too long, refuses or answers with anything but a token for
// this request.
QByteArray stamp(const QUrl &authority, const QByteArray &data);

} // namespace TimeStampAuthority
