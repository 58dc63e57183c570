/*
 * Maps each connection to its keyring item, with one service name for all and the id as the
 * account.
 */
#include "KorveloCore/Delivery/UploadKeychain.h"

#include "Platform/Desktop/Keyring.h"

namespace UploadKeychain {

namespace {

QString account(const UploadConnection &connection)
{
    // Built from the id alone, so changing the name, host or user keeps the password. Reading and
    // storing must spell it alike.
    return connection.id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

void password(const UploadConnection &connection, std::function<void(std::optional<QString> password)> found)
{
    Keyring::read(service, account(connection), std::move(found));
}

std::optional<QString> passwordNow(const UploadConnection &connection)
{
    return Keyring::readNow(service, account(connection));
}

void setPassword(const std::optional<QString> &password, const UploadConnection &connection,
                 std::function<void(bool succeeded)> done)
{
    const bool keep = password && !password->isEmpty();
    Keyring::store(service, account(connection), keep ? password : std::nullopt, std::move(done));
}

} // namespace UploadKeychain
