/*
 * Turns the refresh token kept for an address into access tokens, sends mail with them, and makes
 * the token requests and PKCE pieces a sign-in needs. Sending runs as a chain: send asks
 * accessToken, which reads the keyring and calls token, which posts the form and decodes the
 * answer. Each request holds the calling thread until its reply is there. The kind of a Failure
 * tells the caller whether a new sign-in is needed or Google answered with something else.
 */
#include "KorveloCore/Delivery/GoogleAuth.h"

#include "KorveloCore/Delivery/GoogleClient.h"
#include "KorveloCore/Delivery/GoogleHttp.h"
#include "KorveloCore/Delivery/GoogleKeychain.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace GoogleAuth {

namespace {

using namespace std::chrono_literals;
using GoogleClient::Endpoint;

const QByteArray formType = QByteArrayLiteral("application/x-www-form-urlencoded");

// PKCE asks for this alphabet without padding, and none of its characters needs escaping in a
// query.
QString base64url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray bearer(const QString &token)
{
    return QByteArrayLiteral("Bearer ") + token.toUtf8();
}

// A body that is empty, broken or not a JSON object gives an empty object, so callers meet a
// missing field rather than a parse error.
QJsonObject objectOf(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

} // namespace

Failure::Failure(Kind kind, const QString &sentence)
    : Korvelo::Error(sentence)
    , m_kind(kind)
{
}

Failure Failure::denied(const QString &reason)
{
    return {Kind::denied, QStringLiteral("Google didn't allow it (%1).").arg(reason)};
}

Failure Failure::http(int status, const QString &body)
{
    // Only the first 300 characters of the answer are quoted, so a whole error page can't fill the
    // sentence.
    return {Kind::http, QStringLiteral("Google answered %1: %2").arg(status).arg(body.left(300))};
}

Failure Failure::other(const QString &sentence)
{
    return {Kind::other, sentence};
}

Failure Failure::cancelled()
{
    return {Kind::cancelled, QStringLiteral("Sign-in was cancelled.")};
}

Failure Failure::signInAgain()
{
    return {Kind::signInAgain, QStringLiteral("Google needs you to sign in again (Send From › Sign in with Google).")};
}

// The text is longer than the number of bytes: 16 give 22 characters and 48 give 64, within the 43
// to 128 that PKCE allows a verifier.
QString randomString(int bytes)
{
    QByteArray random(bytes, Qt::Uninitialized);
    // The operating system's generator, because a state or verifier that could be guessed would
    // protect nothing.
    QRandomGenerator::system()->generate(random.begin(), random.end());
    return base64url(random);
}

// Hashes the verifier's text, not the bytes behind it, as S256 asks. The browser's URL carries
// this hash and the code exchange the verifier itself, so a code is of no use without the
// verifier.
QString challenge(const QString &verifier)
{
    return base64url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

// Every byte but the unreserved ones is percent-encoded, so a "+" can never be read as a
// space, nor "&" or "=" end a value.
QByteArray form(const QList<QPair<QString, QString>> &fields)
{
    QByteArrayList pairs;
    for (const auto &[name, value] : fields)
        pairs.append(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
    return pairs.join('&');
}

// A request to the token endpoint with the client's identity added (a field given by the
// caller wins); the decoded JSON object of a 200 answer.
QJsonObject token(const QList<QPair<QString, QString>> &fields)
{
    QList<QPair<QString, QString>> all = fields;
    const auto given = [&fields](const QString &name) {
        return std::any_of(fields.cbegin(), fields.cend(), [&name](const auto &field) { return field.first == name; });
    };
    if (!given(QStringLiteral("client_id")))
        all.append({QStringLiteral("client_id"), GoogleClient::clientID()});
    if (!given(QStringLiteral("client_secret")))
        all.append({QStringLiteral("client_secret"), GoogleClient::clientSecret()});
    const GoogleHttp::Reply reply =
        GoogleHttp::post(GoogleClient::endpoint(Endpoint::token), {{"Content-Type", formType}}, form(all), 60s).result();
    const QJsonObject answer = objectOf(reply.body);
    if (reply.status == 200)
        return answer;
    // Google answers invalid_grant when a refresh token has expired or was revoked. Trying again
    // can't help, so it becomes a request to sign in, while other answers keep their status and
    // text.
    if (reply.status == 400 && answer.value(QStringLiteral("error")).toString() == QLatin1String("invalid_grant"))
        throw Failure::signInAgain();
    throw Failure::http(reply.status, QString::fromUtf8(reply.body));
}

QString userEmail(const QString &accessToken)
{
    const GoogleHttp::Reply reply =
        GoogleHttp::get(GoogleClient::endpoint(Endpoint::userinfo), {{"Authorization", bearer(accessToken)}}, 60s).result();
    const QJsonValue email = objectOf(reply.body).value(QStringLiteral("email"));
    if (reply.status != 200 || !email.isString())
        throw Failure::other(QStringLiteral("Couldn't read which Google account signed in."));
    return email.toString();
}

QString accessToken(const QString &address)
{
    const std::optional<QString> refresh = GoogleKeychain::refreshToken(address);
    if (!refresh)
        throw Failure::signInAgain();
    const QJsonValue access = token({{QStringLiteral("refresh_token"), *refresh}, {QStringLiteral("grant_type"), QStringLiteral("refresh_token")}})
                                  .value(QStringLiteral("access_token"));
    // A 200 answer without a token ends here, so no request goes out with an empty one.
    if (!access.isString())
        throw Failure::signInAgain();
    return access.toString();
}

// Fetches a new access token for every message, so no expiry has to be tracked; one message costs
// two requests.
void send(const QByteArray &message, const QString &address)
{
    const QString access = accessToken(address);
    const GoogleHttp::Reply reply = GoogleHttp::post(GoogleClient::endpoint(Endpoint::gmailSend),
                                                     {{"Authorization", bearer(access)}, {"Content-Type", "message/rfc822"}},
                                                     message, 600s)
                                        .result();
    if (reply.status == 200)
        return;
    if (reply.status == 401)
        throw Failure::signInAgain();
    throw Failure::http(reply.status, QString::fromUtf8(reply.body));
}

void signOut(const QString &address)
{
    if (const std::optional<QString> refresh = GoogleKeychain::refreshToken(address)) {
        // Whatever Google answers, the token is forgotten here.
        try {
            GoogleHttp::post(GoogleClient::endpoint(Endpoint::revoke), {{"Content-Type", formType}},
                             form({{QStringLiteral("token"), *refresh}}), 60s)
                .waitForFinished();
        } catch (const Failure &) {
        }
    }
    // Comes last because revoking needs the token, and runs even when none was found.
    GoogleKeychain::setRefreshToken(std::nullopt, address);
}

} // namespace GoogleAuth
