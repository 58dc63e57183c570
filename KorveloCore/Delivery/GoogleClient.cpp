#include "KorveloCore/Delivery/GoogleClient.h"

#include "Platform/Defaults.h"

namespace GoogleClient {

namespace {

struct Entry
{
    Endpoint endpoint;
    const char *key;
    const char *published;
};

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

} // namespace

QString clientID()
{
    return setting(clientIDKey, QString());
}

QString clientSecret()
{
    return setting(clientSecretKey, QString());
}

QStringList scopes()
{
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
