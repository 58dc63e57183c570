#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The program's OAuth client with Google and the endpoints it talks to. All of it is
// configuration, read from the settings at each use, so a registered client can be set
// without a new build and tests can point every endpoint at a stand-in on loopback. The
// defaults are Google's published endpoints; no client is registered yet, so the
// identity's defaults are empty and Google refuses a sign-in until one is set.
namespace GoogleClient {

enum class Endpoint { authorization, token, revoke, userinfo, gmailSend };

QString clientID();
QString clientSecret();
// Send mail on the user's behalf, and read the account's address; nothing else.
QStringList scopes();
QUrl endpoint(Endpoint endpoint);

// The settings keys, for whoever sets them.
inline const QString clientIDKey = QStringLiteral("googleClientID");
inline const QString clientSecretKey = QStringLiteral("googleClientSecret");
QString endpointKey(Endpoint endpoint);

} // namespace GoogleClient
