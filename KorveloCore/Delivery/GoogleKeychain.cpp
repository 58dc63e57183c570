/*
 * Reads, stores and removes one keyring item per address, lower-casing the address on each call so
 * that any mix of case finds the same item.
 */
#include "KorveloCore/Delivery/GoogleKeychain.h"

#include "Platform/Desktop/Keyring.h"

namespace GoogleKeychain {

std::optional<QString> refreshToken(const QString &address)
{
    return Keyring::readNow(service, address.toLower());
}

void refreshToken(const QString &address, std::function<void(std::optional<QString> token)> found)
{
    Keyring::read(service, address.toLower(), std::move(found));
}

void setRefreshToken(const std::optional<QString> &token, const QString &address)
{
    // An empty token becomes nullopt, so no empty item is left to count as a sign-in.
    const bool keep = token && !token->isEmpty();
    Keyring::storeNow(service, address.toLower(), keep ? token : std::nullopt);
}

} // namespace GoogleKeychain
