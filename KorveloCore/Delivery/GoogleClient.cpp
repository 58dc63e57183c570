/*
 * Supplies the client's identity and the addresses of Google's endpoints. The ID and secret come
 * from the keyring, the addresses from the settings with a built-in one as fallback; they are
 * looked up again at each call. Checking and storing the identity work through callbacks, one
 * keyring entry after the other.
 */
#include "KorveloCore/Delivery/GoogleClient.h"

#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Keyring.h"

namespace GoogleClient {

namespace {

struct Entry
{
    Endpoint endpoint;
    const char *key;
    const char *published;
};

// Each endpoint needs a row here, since entryOf gives the first row for a value it can't find.
constexpr Entry endpoints[] = {
    {Endpoint::authorization, "googleAuthorizationEndpoint", "https://accounts.google.com/o/oauth2/v2/auth"},
    {Endpoint::token, "googleTokenEndpoint", "https://oauth2.googleapis.com/token"},
    {Endpoint::revoke, "googleRevokeEndpoint", "https://oauth2.googleapis.com/revoke"},
    {Endpoint::userinfo, "googleUserinfoEndpoint", "https://openidconnect.googleapis.com/v1/userinfo"},
    {Endpoint::gmailSend, "gmailSendEndpoint", "https://gmail.googleapis.com/upload/gmail/v1/users/me/messages/send?uploadType=media"},
};

const Entry &entryOf(Endpoint endpoint)
{
    for (const Entry &entry : endpoints) {
        if (entry.endpoint == endpoint)
            return entry;
    }
    return endpoints[0];
}

QString setting(const QString &key, const QString &fallback)
{
    return Defaults::standard().stringValue(key).value_or(fallback);
}

// The keyring finds the entries by these names; changing one would leave a stored identity unread.
const QString clientIDAccount = QStringLiteral("client ID");
const QString clientSecretAccount = QStringLiteral("client secret");

} // namespace

// A missing entry reads as an empty string; hasIdentity treats the two alike.
QString clientID()
{
    return Keyring::readNow(identityService, clientIDAccount).value_or(QString());
}

QString clientSecret()
{
    return Keyring::readNow(identityService, clientSecretAccount).value_or(QString());
}

// The secret is looked up only when there is an ID, and the answer is true only when both are
// there and not empty.
void hasIdentity(std::function<void(bool kept)> answered)
{
    Keyring::read(identityService, clientIDAccount, [answered = std::move(answered)](std::optional<QString> id) {
        if (!id || id->isEmpty()) {
            answered(false);
            return;
        }
        Keyring::read(identityService, clientSecretAccount,
                      [answered](std::optional<QString> secret) { answered(secret && !secret->isEmpty()); });
    });
}

// Without an identity both entries are stored as nullopt. The secret's turn comes even when the ID
// wasn't kept, so `done(false)` can mean that one of them was.
void setIdentity(const std::optional<Identity> &identity, std::function<void(bool kept)> done)
{
    const std::optional<QString> id = identity ? std::optional(identity->id) : std::nullopt;
    const std::optional<QString> secret = identity ? std::optional(identity->secret) : std::nullopt;
    Keyring::store(identityService, clientIDAccount, id, [secret, done = std::move(done)](bool idKept) {
        Keyring::store(identityService, clientSecretAccount, secret,
                       [idKept, done](bool secretKept) { done(idKept && secretKept); });
    });
}

QStringList scopes()
{
    // The first lets send upload mail, the second lets userEmail read the account's address.
    return {QStringLiteral("https://www.googleapis.com/auth/gmail.send"), QStringLiteral("https://www.googleapis.com/auth/userinfo.email")};
}

QString endpointKey(Endpoint endpoint)
{
    return QString::fromLatin1(entryOf(endpoint).key);
}

QUrl endpoint(Endpoint endpoint)
{
    return QUrl(setting(endpointKey(endpoint), QString::fromLatin1(entryOf(endpoint).published)));
}

} // namespace GoogleClient
