#include "KorveloCore/Delivery/GoogleAuth.h"

#include "KorveloCore/Delivery/GoogleClient.h"
#include "KorveloCore/Delivery/GoogleKeychain.h"
#include "Platform/Network/LoopbackListener.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>
#include <QUrlQuery>
#include <QtConcurrent>

#include <atomic>
#include <variant>

namespace GoogleAuth {

namespace {

using namespace std::chrono_literals;

// Atomic because it may be set on one thread and read on a sign-in's. Each sign-in reads it once,
// as its timer starts, so a change doesn't touch one already waiting.
std::atomic<std::chrono::milliseconds::rep> signInLimit{std::chrono::milliseconds(300s).count()};

// Sign-ins wait minutes for the browser; they get threads of their own rather than
// holding the global pool's.
QThreadPool &signInThreads()
{
    // The pool's thread limit is also how many sign-ins can wait at once; further ones queue.
    static QThreadPool pool;
    return pool;
}

QUrl authorizationUrl(const QString &redirect, const QString &verifier, const QString &state, const std::optional<QString> &hint)
{
    // Google sends a refresh token only for offline access, and asking for consent again gets one
    // even from an account that agreed before. Without it runSignIn fails.
    QList<QPair<QString, QString>> items = {
        {QStringLiteral("client_id"), GoogleClient::clientID()},
        {QStringLiteral("redirect_uri"), redirect},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("scope"), GoogleClient::scopes().join(QLatin1Char(' '))},
        {QStringLiteral("code_challenge"), challenge(verifier)},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("state"), state},
        {QStringLiteral("access_type"), QStringLiteral("offline")},
        {QStringLiteral("prompt"), QStringLiteral("consent")},
    };
    if (hint)
        items.append({QStringLiteral("login_hint"), *hint});
    QUrl url = GoogleClient::endpoint(GoogleClient::Endpoint::authorization);
    // The items are percent-encoded already, and strict mode takes them as they stand instead of
    // trying to correct them.
    url.setQuery(QString::fromLatin1(form(items)), QUrl::StrictMode);
    return url;
}

// What the browser's request to the listener says.
struct Redirect
{
    QString target;
    std::optional<QString> code;
    std::optional<QString> state;
    std::optional<QString> error;
};

// The target is the second word of the request line: "GET /?state=x&code=y HTTP/1.1" gives
// "/?state=x&code=y". A request of fewer than two words counts as "/", which holds no code, state
// or error.
Redirect parsed(const QByteArray &request)
{
    const QStringList pieces = QString::fromUtf8(request).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    Redirect redirect;
    redirect.target = pieces.size() >= 2 ? pieces[1] : QStringLiteral("/");
    const QUrlQuery query(QUrl(QStringLiteral("http://127.0.0.1") + redirect.target));
    const auto value = [&query](const QString &name) -> std::optional<QString> {
        if (!query.hasQueryItem(name))
            return std::nullopt;
        const QString found = query.queryItemValue(name, QUrl::FullyDecoded);
        // An empty value counts as absent, so "code=" is not taken for a code.
        return found.isEmpty() ? std::nullopt : std::optional<QString>(found);
    };
    redirect.code = value(QStringLiteral("code"));
    redirect.state = value(QStringLiteral("state"));
    redirect.error = value(QStringLiteral("error"));
    return redirect;
}

QByteArray page(bool signedIn)
{
    const QString message = signedIn ? QStringLiteral("Signed in. You can close this tab and go back to Korvelo.")
                                     : QStringLiteral("Korvelo wasn't signed in. You can close this tab and try again.");
    const QByteArray body = (QStringLiteral("<html><body style='font:16px sans-serif;margin:60px;text-align:center'><h2>Korvelo</h2><p>")
                             + message + QStringLiteral("</p></body></html>"))
                                .toUtf8();
    // The length is counted on the encoded UTF-8 bytes, which is what the browser compares it
    // with.
    return QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: ")
           + QByteArray::number(body.size()) + QByteArrayLiteral("\r\nConnection: close\r\n\r\n") + body;
}

// Waits on this thread's own event loop for the browser's redirect, the time limit or the
// caller's cancel, whichever comes first; the listener closes as it returns.
std::variant<QString, Failure> authorizationCode(QPromise<Session> &promise, const std::optional<QString> &hint,
                                                 const std::function<void(const QUrl &)> &open, const QString &verifier,
                                                 QString *redirectUri)
{
    QEventLoop loop;
    const QString state = randomString(16);
    std::optional<std::variant<QString, Failure>> outcome;
    // The first outcome stands. A time limit or cancel that follows the code changes nothing.
    const auto finish = [&](std::variant<QString, Failure> result) {
        if (outcome)
            return;
        outcome = std::move(result);
        loop.quit();
    };
    const LoopbackListener::Listening listening = LoopbackListener::listen([&](const QByteArray &request) {
        const Redirect redirect = parsed(request);
        // Only Google's answer to this sign-in carries its state: any page the browser has
        // open can make it call the listener, and must neither end the sign-in with a
        // code of its own nor with a made-up refusal.
        const bool fromThisSignIn = redirect.state == state;
        const bool matches = redirect.code && fromThisSignIn;
        // Browsers ask for the icon on their own, so such a request gets a page but doesn't decide
        // the sign-in.
        if (!redirect.target.startsWith(QLatin1String("/favicon"))) {
            // access_denied is the user's own refusal in the browser and so counts as a cancel;
            // other errors are reported with Google's reason.
            if (matches)
                finish(*redirect.code);
            else if (redirect.error && fromThisSignIn)
                finish(*redirect.error == QLatin1String("access_denied") ? Failure::cancelled() : Failure::denied(*redirect.error));
        }
        // A request that doesn't match is shown the "wasn't signed in" page, even while the wait
        // for the right one goes on.
        return page(matches);
    });
    // Without a listener the redirect would have nowhere to go, so the browser is never opened.
    if (!listening.listener)
        return Failure::other(listening.error);
    QFutureWatcher<Session> caller;
    // Connected before the future is set, so a cancel that has already happened is still reported.
    QObject::connect(&caller, &QFutureWatcherBase::canceled, &loop, [&] { finish(Failure::cancelled()); });
    caller.setFuture(promise.future());
    // The loop is the timer's context, so once this function has returned the timer can't call
    // into its locals.
    QTimer::singleShot(std::chrono::milliseconds(signInLimit.load()), &loop, [&] { finish(Failure::cancelled()); });
    *redirectUri = QStringLiteral("http://127.0.0.1:%1").arg(listening.port);
    // Comes after listening because the URL needs the port, and the browser may be sent back at
    // once.
    open(authorizationUrl(*redirectUri, verifier, state, hint));
    // A quit before exec is lost. With an outcome already set, finish would ignore all later ones
    // and the loop would never end.
    if (!outcome)
        loop.exec();
    return *outcome;
}

void runSignIn(QPromise<Session> &promise, const std::optional<QString> &hint, const std::function<void(const QUrl &)> &open)
{
    const QString verifier = randomString(48);
    QString redirectUri;
    std::variant<QString, Failure> code = authorizationCode(promise, hint, open, verifier, &redirectUri);
    if (const Failure *failure = std::get_if<Failure>(&code))
        throw *failure;
    const QJsonObject answer = token({{QStringLiteral("code"), std::get<QString>(code)},
                                      {QStringLiteral("code_verifier"), verifier},
                                      {QStringLiteral("redirect_uri"), redirectUri},
                                      {QStringLiteral("grant_type"), QStringLiteral("authorization_code")}});
    const QJsonValue access = answer.value(QStringLiteral("access_token"));
    const QJsonValue refresh = answer.value(QStringLiteral("refresh_token"));
    // Both are needed: the access token to ask for the address now, the refresh token for sending
    // later.
    if (!access.isString() || !refresh.isString())
        throw Failure::other(QStringLiteral("Google didn't send a sign-in token."));
    // The address comes from Google, not from the hint, because the user may pick another account
    // in the browser.
    const QString email = userEmail(access.toString());
    GoogleKeychain::setRefreshToken(refresh.toString(), email);
    promise.addResult(Session{email, refresh.toString(), access.toString()});
}

} // namespace

QFuture<Session> signIn(const std::optional<QString> &hint, std::function<void(const QUrl &)> open)
{
    return QtConcurrent::run(&signInThreads(), [hint, open = std::move(open)](QPromise<Session> &promise) {
        // Stored as it is, so the future rethrows the failure itself rather than a wrapper.
        try {
            // The promise goes along so that authorizationCode can watch it for the caller's
            // cancel.
            runSignIn(promise, hint, open);
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

void setSignInLimit(std::chrono::milliseconds limit)
{
    signInLimit = limit.count();
}

} // namespace GoogleAuth
