#pragma once

#include <QString>

#include <functional>
#include <optional>

// The passwords of the outgoing mail accounts, one keyring item per account name. Like
// the keyring itself, each call reports later on the calling thread's event loop.
namespace MailKeychain {

// The keyring's service name for every mail account's item.
inline const QString service = QStringLiteral("Korvelo Mail");

// Stores the account's password; none removes it. `done` gets whether that worked.
void setPassword(const std::optional<QString> &password, const QString &account, std::function<void(bool succeeded)> done);
// The account's stored password, or none.
void password(const QString &account, std::function<void(std::optional<QString> password)> found);

} // namespace MailKeychain
