#pragma once

#include <QString>

#include <functional>
#include <optional>

// The app passwords of outgoing mail accounts, one keyring item per address in lower case,
// so addresses that differ only in letter case share one. Like the keyring itself, the
// asynchronous calls report later on the calling thread's event loop.
//
// For tests of delivery, "KV_SMTP_URL" together with "KV_SMTP_PASSWORDS" ("address=password"
// entries separated by commas) answers every read in place of the keyring.
namespace MailKeychain {

inline const QString service = QStringLiteral("Korvelo Email");

// Stores the password; none or an empty one removes it. `done` gets whether reading it
// back now gives exactly what was asked (true after a removal).
void setPassword(const std::optional<QString> &password, const QString &address, std::function<void(bool succeeded)> done);
// The address's stored password, or none.
void password(const QString &address, std::function<void(std::optional<QString> password)> found);
// The same, waiting for the keyring's answer; for delivery's background thread.
std::optional<QString> passwordNow(const QString &address);

} // namespace MailKeychain
