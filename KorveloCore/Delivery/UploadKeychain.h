#pragma once

#include "KorveloCore/Delivery/UploadConnection.h"

#include <QString>

#include <functional>
#include <optional>

// The passwords of upload connections, one keyring item per connection, its account the
// connection's id. Like the keyring itself, each call reports later on the calling
// thread's event loop.
namespace UploadKeychain {

inline const QString service = QStringLiteral("Korvelo Upload");

// The connection's stored password, or none.
void password(const UploadConnection &connection, std::function<void(std::optional<QString> password)> found);
// The same, waiting for the keyring's answer; for an upload's background thread.
std::optional<QString> passwordNow(const UploadConnection &connection);
// Replaces the connection's password; none or an empty one leaves no item. `done` gets
// whether the keyring now holds what was asked.
void setPassword(const std::optional<QString> &password, const UploadConnection &connection,
                 std::function<void(bool succeeded)> done);

} // namespace UploadKeychain
