#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The program's OAuth client with Google and the endpoints it talks to. No client is
// registered for the program, so the user brings one (a client ID and secret of a Google
// Cloud project of their own, made for a desktop application): the keyring keeps it, like
// every other secret of the program, and a Google sign-in waits until one is kept. The
// endpoints are settings whose defaults are Google's published ones, so tests can point
// them at a stand-in on loopback.
namespace GoogleClient {

enum class Endpoint { authorization, token, revoke, userinfo, gmailSend };

struct Identity
{
    QString id;
    QString secret;
};

// The kept client's parts, empty when none is kept or no keyring answered. They wait for
// the keyring (Keyring::readNow), so they may be called from any thread.
QString clientID();
QString clientSecret();
// Whether a client is kept (both parts), reported later on the calling thread's event
// loop: for the main thread, which must not wait.
void hasIdentity(std::function<void(bool kept)> answered);
// Keeps a client, replacing the one kept before; none forgets it. `done` gets whether the
// keyring now holds what was asked.
void setIdentity(const std::optional<Identity> &identity, std::function<void(bool kept)> done);

// Send mail on the user's behalf, and read the account's address; nothing else.
QStringList scopes();
QUrl endpoint(Endpoint endpoint);

// The keyring service of the client's two items.
inline const QString identityService = QStringLiteral("Korvelo Google client");
// The settings key of each endpoint, for whoever sets them.
QString endpointKey(Endpoint endpoint);

} // namespace GoogleClient
