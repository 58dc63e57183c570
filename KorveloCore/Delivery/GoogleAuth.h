#pragma once

#include "Platform/Errors/Error.h"

#include <QByteArray>
#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

// Sending from a Gmail account without an app password: one sign-in with Google in the
// browser (authorisation code with a PKCE challenge, redirected to a listener on
// 127.0.0.1), whose refresh token the keyring keeps under the address; then for every
// message a fresh access token and an upload to the Gmail API. Endpoints and the client
// identity are configuration (GoogleClient).
namespace GoogleAuth {

struct Session
{
    QString email;
    QString refreshToken;
    QString accessToken;
};

class Failure : public Korvelo::Error
{
public:
    enum class Kind { denied, http, other, cancelled, signInAgain };

    static Failure denied(const QString &reason);
    static Failure http(int status, const QString &body);
    static Failure other(const QString &sentence);
    static Failure cancelled();
    static Failure signInAgain();

    Kind kind() const { return m_kind; }

private:
    Failure(Kind kind, const QString &sentence);
    Kind m_kind;
};

// Runs a sign-in: calls `open` (from another thread) with the authorisation URL for the
// browser, waits for Google's redirect, trades the code for tokens and stores the refresh
// token under the signed-in address. Ends with Failure::cancelled after the time limit or
// when the future is cancelled.
QFuture<Session> signIn(const std::optional<QString> &hint, std::function<void(const QUrl &)> open);

// These block their caller until Google answered; call them from a background thread.
// A fresh access token for an address that has signed in.
QString accessToken(const QString &address);
// Uploads one complete RFC 822 message to the Gmail API.
void send(const QByteArray &message, const QString &address);
// Revokes the address's refresh token (whatever Google answers) and forgets it.
void signOut(const QString &address);

// The token endpoint with the client's identity added: the JSON object of a 200 answer.
QJsonObject token(const QList<QPair<QString, QString>> &fields);
// The address of the account an access token belongs to.
QString userEmail(const QString &accessToken);

// Pieces of the above, for tests.
QString randomString(int bytes);
QString challenge(const QString &verifier);
QByteArray form(const QList<QPair<QString, QString>> &fields);
// How long a sign-in waits for the browser: 300 seconds unless a test says otherwise.
void setSignInLimit(std::chrono::milliseconds limit);

} // namespace GoogleAuth
