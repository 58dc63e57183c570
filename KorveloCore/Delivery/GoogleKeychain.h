#pragma once

#include <QString>

#include <functional>
#include <optional>

// The refresh tokens of Google sign-ins, one keyring item per address in lower case. Each
// call waits for the keyring's answer (see Keyring::readNow), so it may be made from any
// thread.
namespace GoogleKeychain {

inline const QString service = QStringLiteral("Korvelo Google sign-in");

// The stored token, or none; its presence means the address is signed in.
std::optional<QString> refreshToken(const QString &address);
// The same, reported later on the calling thread's event loop: for the main thread, which
// must not wait.
void refreshToken(const QString &address, std::function<void(std::optional<QString> token)> found);
// Replaces the stored token; none or an empty one removes it.
void setRefreshToken(const std::optional<QString> &token, const QString &address);

} // namespace GoogleKeychain
