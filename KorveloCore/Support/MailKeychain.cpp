#include "KorveloCore/Support/MailKeychain.h"

#include "Platform/Keyring.h"

namespace MailKeychain {

void setPassword(const std::optional<QString> &password, const QString &account, std::function<void(bool succeeded)> done)
{
    Keyring::store(service, account, password, std::move(done));
}

void password(const QString &account, std::function<void(std::optional<QString> password)> found)
{
    Keyring::read(service, account, std::move(found));
}

} // namespace MailKeychain
