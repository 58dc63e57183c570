/*
 * Takes GoogleAuth through sign-in, sending and sign-out, with FakeGoogle answering the HTTP
 * requests and TestSecretService holding the tokens. A sign-in starts in startSignIn(), which
 * waits for the authorisation URL; browse() then follows that URL back to the sign-in's loopback
 * listener, and outcome() collects the session or the failure's sentence. Sending and sign-out
 * skip the browser and begin from a refresh token put straight into the keychain. Canned replies
 * set with google.answer() stand for Google's errors.
 */
#include "KorveloCore/Delivery/GoogleAuth.h"
#include "KorveloCore/Delivery/GoogleKeychain.h"
#include "KorveloCore/Delivery/MailSender.h"

#include "tests/support/FakeGoogle.h"
#include "tests/support/TestSecretService.h"
#include "tests/support/Wait.h"

#include <QProcess>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <mutex>

// The Google sign-in and Gmail sending against a stand-in for Google on loopback, with a
// real keyring on the test's own session bus. An HTTP client (curl) plays the browser.
namespace {

using namespace std::chrono_literals;

// Holds one sign-in at a time: signIn and authorization are reused, so a test that signs in twice
// must clear authorization in between.
class GoogleAuthTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(keyring.isRunning());
        if (!google.isRunning())
            GTEST_SKIP() << google.reason().toStdString();
    }

    // The limit is set on GoogleAuth itself, not on this fixture, so a short one left behind would
    // cut off sign-ins in later tests.
    void TearDown() override { GoogleAuth::setSignInLimit(300s); }

    // Starts a sign-in and waits until it has handed over the authorisation URL.
    QUrl startSignIn(const std::optional<QString> &hint = std::nullopt)
    {
        // The callback may run on another thread, so the URL is written and read under the mutex.
        signIn = GoogleAuth::signIn(hint, [this](const QUrl &url) {
            std::scoped_lock lock(mutex);
            authorization = url;
        });
        // A URL left from an earlier sign-in would end this wait at once and be returned in place
        // of the new one.
        EXPECT_TRUE(Wait::until([this] {
            std::scoped_lock lock(mutex);
            return !authorization.isEmpty();
        }));
        std::scoped_lock lock(mutex);
        return authorization;
    }

    // What the browser shows after following `url` and its redirects.
    static QString browse(const QString &url)
    {
        QProcess curl;
        curl.start(QStringLiteral("curl"), {QStringLiteral("-sL"), url});
        curl.waitForFinished(60000);
        return QString::fromUtf8(curl.readAllStandardOutput());
    }

    // The sign-in's outcome: its session, or the sentence of its failure.
    std::variant<GoogleAuth::Session, QString> outcome()
    {
        EXPECT_TRUE(Wait::until([this] { return signIn.isFinished(); }, 60s));
        try {
            // result() rethrows what the sign-in threw, which is how a failure crosses from its
            // thread to this one.
            return signIn.result();
        } catch (const GoogleAuth::Failure &failure) {
            return failure.sentence();
        }
    }

    static QString failureOf(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const Korvelo::Error &failure) {
            return failure.sentence();
        }
        return QStringLiteral("(no failure)");
    }

    TestSecretService keyring;
    FakeGoogle google;
    QFuture<GoogleAuth::Session> signIn;
    // Guards authorization between the sign-in's callback and startSignIn().
    std::mutex mutex;
    QUrl authorization;
};

const QString signedIn = QStringLiteral("Signed in. You can close this tab and go back to Korvelo.");
// Stray requests and real refusals both get this page, so it doesn't tell whether the sign-in has
// ended; the future does.
const QString notSignedIn = QStringLiteral("Korvelo wasn't signed in. You can close this tab and try again.");

} // namespace

TEST_F(GoogleAuthTest, AStrayRequestAndAWrongStateKeepWaitingAndTheRedirectStoresTheToken)
{
    const QUrl url = startSignIn(QStringLiteral("anna@gmail.com"));
    const QUrlQuery query(url);
    // The count includes login_hint, which is sent because a hint was given. A parameter added to
    // the URL has to be counted here.
    EXPECT_EQ(query.queryItems().size(), 10);
    EXPECT_EQ(query.queryItems().last().first, QStringLiteral("login_hint"));
    // The address is percent-encoded inside the query, so it is decoded in full before paths are
    // appended to it.
    const QString redirect = query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
    EXPECT_TRUE(redirect.startsWith(QStringLiteral("http://127.0.0.1:")));

    // Another page can make the browser call the listener: without this sign-in's state,
    // neither a code nor a refusal ends it.
    for (const char *stray : {"/favicon.ico", "/?code=stolen&state=wrong", "/?error=access_denied&state=wrong",
                              "/?error=access_denied", "/?error=admin_policy_enforced&state="})
        EXPECT_TRUE(browse(redirect + QLatin1String(stray)).contains(notSignedIn)) << stray;
    // The five strays were answered, yet the sign-in must still be open for the real redirect that
    // follows.
    EXPECT_FALSE(signIn.isFinished());

    const QString page = browse(url.toString(QUrl::FullyEncoded));
    EXPECT_TRUE(page.contains(signedIn)) << page.toStdString();
    const auto result = outcome();
    ASSERT_TRUE(std::holds_alternative<GoogleAuth::Session>(result)) << std::get<QString>(result).toStdString();
    EXPECT_EQ(std::get<GoogleAuth::Session>(result).email, FakeGoogle::email);
    EXPECT_EQ(GoogleKeychain::refreshToken(QStringLiteral("anna@gmail.com")), QStringLiteral("refresh-1"));
    // The client secret's "+" reached Google as a plus, not a space.
    EXPECT_TRUE(google.requests().filter(QStringLiteral("\"client_secret\": \"test+secret\"")).size() == 1);
}

TEST_F(GoogleAuthTest, ARefusalEndsTheSignInWithItsSentence)
{
    const struct
    {
        const char *hint;
        const char *sentence;
    } cases[] = {{"denied", "Sign-in was cancelled."}, {"blocked", "Google didn't allow it (admin_policy_enforced)."}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.hint);
        authorization.clear();
        const QUrl url = startSignIn(QString::fromUtf8(row.hint));
        EXPECT_TRUE(browse(url.toString(QUrl::FullyEncoded)).contains(notSignedIn));
        EXPECT_EQ(std::get<QString>(outcome()), QString::fromUtf8(row.sentence));
    }
}

TEST_F(GoogleAuthTest, NoRedirectWithinTheLimitOrACancelEndsItCancelled)
{
    // Nobody opens the URL here, so only the 100 ms limit can end this sign-in.
    GoogleAuth::setSignInLimit(100ms);
    startSignIn();
    EXPECT_EQ(std::get<QString>(outcome()), QStringLiteral("Sign-in was cancelled."));

    // With the long limit back, the second sign-in can end within the 60 seconds waited only
    // through cancel().
    GoogleAuth::setSignInLimit(300s);
    authorization.clear();
    startSignIn();
    signIn.cancel();
    // outcome() isn't used here, because a cancelled future may hold no result to read.
    EXPECT_TRUE(Wait::until([this] { return signIn.isFinished(); }, 60s));
    EXPECT_TRUE(GoogleKeychain::refreshToken(FakeGoogle::email) == std::nullopt);
}

TEST_F(GoogleAuthTest, ATokenAnswerThatIsNotJsonSignsNobodyIn)
{
    // The status is 200, so success has to be judged by the token in the body and not by the
    // status.
    google.answer(QStringLiteral("token"), 200, "<html>not json</html>");
    const QUrl url = startSignIn();
    browse(url.toString(QUrl::FullyEncoded));
    EXPECT_EQ(std::get<QString>(outcome()), QStringLiteral("Google didn't send a sign-in token."));
}

TEST_F(GoogleAuthTest, ASendRefreshesATokenAndPostsTheMessageBytes)
{
    // The keychain holds no token for this account, so the send must fail before it contacts
    // Google, as the empty request list shows.
    EXPECT_EQ(failureOf([] { GoogleAuth::send("x", QStringLiteral("nobody@gmail.com")); }),
              QStringLiteral("Google needs you to sign in again (Send From › Sign in with Google)."));
    EXPECT_TRUE(google.requests().isEmpty()) << "no request without a token";

    GoogleKeychain::setRefreshToken(QStringLiteral("refresh-1"), QStringLiteral("anna@gmail.com"));
    MailAccount account;
    account.name = QStringLiteral("Anna");
    // The token was stored under the lower-case address, so finding it from this spelling shows
    // that the lookup ignores case.
    account.address = QStringLiteral("Anna@Gmail.com");
    account.googleSignIn = true;
    const QByteArray message = MailSender::message(account, {QStringLiteral("ben@example.org")}, QStringLiteral("Hi"), QStringLiteral("Body"),
                                                   {}, QDateTime::currentDateTime(), QStringLiteral("KV-G"));
    MailSender::deliver(message, account, {QStringLiteral("ben@example.org")});
    // The message must arrive byte for byte as built, with nothing re-encoded on the way.
    EXPECT_EQ(google.sent(), QList<QByteArray>{message});
    // Only a refresh token was stored, so the access token in this request must have been fetched
    // during the send.
    EXPECT_EQ(google.requests().filter(QStringLiteral("POST /upload/gmail/v1/users/me/messages/send Bearer access-2 message/rfc822")).size(), 1);

    // A token that Google turns down leads to the same sentence as a missing one, since signing in
    // again cures both.
    google.answer(QStringLiteral("send"), 401, "{}");
    EXPECT_EQ(failureOf([&] { GoogleAuth::send(message, account.address); }),
              QStringLiteral("Google needs you to sign in again (Send From › Sign in with Google)."));
    // The body is longer than the part that is quoted: of its 400 bytes, the sentence carries the
    // first 300.
    const QByteArray longBody(400, 'e');
    google.answer(QStringLiteral("send"), 500, longBody);
    EXPECT_EQ(failureOf([&] { GoogleAuth::send(message, account.address); }),
              QStringLiteral("Google answered 500: ") + QString::fromLatin1(longBody.left(300)));
}

TEST_F(GoogleAuthTest, SignOutForgetsTheTokenWhateverTheRevocationGives)
{
    GoogleKeychain::setRefreshToken(QStringLiteral("refresh-1"), QStringLiteral("anna@gmail.com"));
    // The address is spelt in another case than the stored one. The checks below follow without a
    // wait, so the token must be gone and the revocation sent by the time signOut returns.
    GoogleAuth::signOut(QStringLiteral("ANNA@gmail.com"));
    EXPECT_EQ(GoogleKeychain::refreshToken(QStringLiteral("anna@gmail.com")), std::nullopt);
    EXPECT_EQ(google.requests().filter(QStringLiteral("POST /revoke")).size(), 1);
}
