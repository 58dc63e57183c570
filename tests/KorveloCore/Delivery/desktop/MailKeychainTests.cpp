#include "KorveloCore/Delivery/GoogleKeychain.h"
#include "KorveloCore/Support/MailKeychain.h"

#include "tests/support/TestSecretService.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

// Mail passwords and Google refresh tokens in a real Secret Service on the test's own
// session bus, one item per address whatever its letter case.
namespace {

bool setPassword(const std::optional<QString> &password, const QString &address)
{
    std::optional<bool> answer;
    MailKeychain::setPassword(password, address, [&](bool succeeded) { answer = succeeded; });
    EXPECT_TRUE(Wait::until([&] { return answer.has_value(); }));
    return answer.value_or(false);
}

} // namespace

TEST(MailKeychain, APasswordIsFoundInAnyLetterCaseOfItsAddressAndEmptyRemovesIt)
{
    TestSecretService keyring;
    ASSERT_TRUE(keyring.isRunning());
    EXPECT_TRUE(setPassword(QStringLiteral("abcd efgh \"ijkl\""), QStringLiteral("Anna@Example.com")));
    EXPECT_EQ(MailKeychain::passwordNow(QStringLiteral("anna@example.COM")), QStringLiteral("abcd efgh \"ijkl\""));
    EXPECT_TRUE(setPassword(QString(), QStringLiteral("ANNA@example.com")));
    EXPECT_EQ(MailKeychain::passwordNow(QStringLiteral("anna@example.com")), std::nullopt);
}

// With the test server's variables the keyring is never asked; a store still writes it,
// and says whether the variables give back what was stored.
TEST(MailKeychain, TheTestVariablesAnswerInPlaceOfTheKeyring)
{
    TestSecretService keyring;
    ASSERT_TRUE(keyring.isRunning());
    EXPECT_TRUE(setPassword(QStringLiteral("stored"), QStringLiteral("ben@example.com")));
    qputenv("KV_SMTP_URL", "smtps://127.0.0.1:1");
    qputenv("KV_SMTP_PASSWORDS", ",ANNA@example.com=a=b,broken,ben@example.org=x");
    EXPECT_EQ(MailKeychain::passwordNow(QStringLiteral("anna@EXAMPLE.com")), QStringLiteral("a=b"));
    EXPECT_EQ(MailKeychain::passwordNow(QStringLiteral("ben@example.com")), std::nullopt);
    EXPECT_FALSE(setPassword(QStringLiteral("other"), QStringLiteral("anna@example.com")));
    qunsetenv("KV_SMTP_URL");
    EXPECT_EQ(MailKeychain::passwordNow(QStringLiteral("ben@example.com")), QStringLiteral("stored"));
    qunsetenv("KV_SMTP_PASSWORDS");
}

TEST(GoogleKeychain, ARefreshTokenIsFoundInAnyLetterCaseAndEmptyOnlyDeletes)
{
    TestSecretService keyring;
    ASSERT_TRUE(keyring.isRunning());
    GoogleKeychain::setRefreshToken(QStringLiteral("1//token"), QStringLiteral("Anna@Gmail.com"));
    EXPECT_EQ(GoogleKeychain::refreshToken(QStringLiteral("anna@gmail.com")), QStringLiteral("1//token"));
    GoogleKeychain::setRefreshToken(QString(), QStringLiteral("anna@gmail.com"));
    EXPECT_EQ(GoogleKeychain::refreshToken(QStringLiteral("ANNA@gmail.com")), std::nullopt);
}
