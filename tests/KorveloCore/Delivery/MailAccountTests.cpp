/*
 * Checks a mail account's defaults, the server it answers with for each provider, and its way into
 * JSON and the settings and back. Most cases start from one complete record and change or remove a
 * single thing, so a failure points at that thing. Reading gives an optional, empty when the
 * record can't be used. The stored account is cleared again at the end of the last test.
 */
#include "KorveloCore/Delivery/MailAccount.h"

#include "Platform/Settings/Defaults.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// With googleSignIn unset its key is left out of the JSON, so each key this record does hold is a
// required one.
QJsonObject otherAccount()
{
    return MailAccount{.provider = MailAccount::Provider::other, .name = QStringLiteral("Anna"), .address = QStringLiteral("anna@example.com"),
                       .host = QStringLiteral("mail.example.com"), .port = 587, .security = MailAccount::Security::starttls,
                       .googleSignIn = std::nullopt}
        .toJson();
}

} // namespace

TEST(MailAccount, ANewAccountIsAnIncompleteGmailAccountOverSsl)
{
    const MailAccount account;
    EXPECT_EQ(account.provider, MailAccount::Provider::gmail);
    EXPECT_EQ(account.port, 465);
    EXPECT_EQ(account.security, MailAccount::Security::ssl);
    EXPECT_FALSE(account.googleSignIn);
    EXPECT_FALSE(account.isComplete());
    EXPECT_FALSE(account.toJson().contains(QStringLiteral("googleSignIn")));
    EXPECT_EQ(MailAccount::fromJson(account.toJson()), account);
}

TEST(MailAccount, TheServerIsTheProvidersOwnForGmailAndICloudWhateverTheRecordHolds)
{
    MailAccount account = *MailAccount::fromJson(otherAccount());
    EXPECT_EQ(account.server().host, QStringLiteral("mail.example.com"));
    EXPECT_EQ(account.server().port, 587);
    account.provider = MailAccount::Provider::icloud;
    EXPECT_EQ(account.server().host, QStringLiteral("smtp.mail.me.com"));
    EXPECT_EQ(account.server().port, 587);
    EXPECT_EQ(account.server().security, MailAccount::Security::starttls);
    // The record still says 587 and STARTTLS, so 465 and SSL can only be Gmail's own. For iCloud
    // only the host tells the two apart.
    account.provider = MailAccount::Provider::gmail;
    EXPECT_EQ(account.server().port, 465);
    EXPECT_EQ(account.server().security, MailAccount::Security::ssl);
    EXPECT_FALSE(account.usesGoogleSignIn());
    account.googleSignIn = true;
    EXPECT_TRUE(account.usesGoogleSignIn());
    // An empty host is no gap while the provider brings its own server, but it is one for "other".
    account.host.clear();
    EXPECT_TRUE(account.isComplete());
    account.provider = MailAccount::Provider::other;
    EXPECT_FALSE(account.isComplete());
}

TEST(MailAccount, AStoredRecordNeedsEveryKeyButGoogleSignInAndKnownTexts)
{
    const QJsonObject good = otherAccount();
    EXPECT_EQ(good.value(QStringLiteral("provider")).toString(), QStringLiteral("Other"));
    EXPECT_EQ(good.value(QStringLiteral("security")).toString(), QStringLiteral("STARTTLS"));
    for (const QString &key : good.keys()) {
        QJsonObject lacking = good;
        lacking.remove(key);
        EXPECT_FALSE(MailAccount::fromJson(lacking)) << key.toStdString();
    }
    QJsonObject unknown = good;
    unknown.insert(QStringLiteral("provider"), QStringLiteral("AOL"));
    EXPECT_FALSE(MailAccount::fromJson(unknown));

    MailAccount::setSaved(MailAccount::fromJson(good));
    EXPECT_EQ(MailAccount::saved()->toJson(), good);
    // Saving no account removes the key itself and leaves no empty value behind.
    MailAccount::setSaved(std::nullopt);
    EXPECT_FALSE(Defaults::standard().contains(MailAccount::savedKey));
    EXPECT_FALSE(MailAccount::saved());
}
