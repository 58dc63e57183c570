/*
 * Sends messages through curl to a local SMTP server and compares what arrives with what was
 * written, byte for byte. Each fixture test runs once with TLS from the first byte and once with
 * STARTTLS, and is skipped when the server can't run. A test builds the message first and then
 * hands it to send() together with the account, the password and the recipients. After each one
 * the fixture checks that no temporary mail file is left and that the password was on no command
 * line. The last test goes through deliver() instead, which finds the password itself.
 */
#include "KorveloCore/Delivery/MailSender.h"
#include "KorveloCore/Delivery/Uploader.h"

#include "tests/support/SmtpTestServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

// Mail over SMTP through curl to a real server on loopback (aiosmtpd), with TLS checked
// against the test's own certificate.
namespace {

const QString address = QStringLiteral("anna@example.com");
// Quotes, a backslash and blanks, so logging in works only if the password gets through the
// quoting of curl's configuration unchanged.
const QString password = QStringLiteral("app \"pass\\word\" 1");

class MailSenderSmtp : public testing::TestWithParam<SmtpTestServer::Tls>
{
protected:
    void SetUp() override
    {
        if (!server.isRunning())
            GTEST_SKIP() << server.reason().toStdString();
        // Temporary files made during the test land in a folder of its own, where TearDown can
        // look for leftovers.
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        // Collects the arguments of each process the uploader launches. The lock allows for calls
        // from a thread other than the test's.
        Uploader::setLaunchObserver([this](const QString &, const QStringList &arguments) {
            std::scoped_lock lock(argumentsMutex);
            arguments_ += arguments;
        });
    }

    void TearDown() override
    {
        // The observer holds a pointer to this fixture, so it has to go before the fixture is
        // destroyed.
        Uploader::setLaunchObserver({});
        qunsetenv("TMPDIR");
        EXPECT_TRUE(QDir(temporary.path()).entryList({QStringLiteral("kv-mail-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
        std::scoped_lock lock(argumentsMutex);
        // Other processes on the computer can read a command line, so the password mustn't be in
        // one.
        for (const QString &argument : arguments_)
            EXPECT_FALSE(argument.contains(QStringLiteral("pass\\word"))) << argument.toStdString();
    }

    MailAccount account() const
    {
        return {.provider = MailAccount::Provider::other, .name = QStringLiteral("Änna Berg"), .address = address,
                .host = QStringLiteral("127.0.0.1"), .port = server.port(),
                .security = GetParam() == SmtpTestServer::Tls::implicit ? MailAccount::Security::ssl : MailAccount::Security::starttls,
                .googleSignIn = std::nullopt};
    }

    // Each file ends in its own name, so no two have the same bytes and a mixed-up attachment
    // would show. One name isn't ASCII and one extension is in capitals.
    QStringList photos()
    {
        QStringList made;
        for (const QString &name : {QStringLiteral("one.jpg"), QStringLiteral("twö.jpg"), QStringLiteral("three.JPG")}) {
            QFile file(local.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(5000, 'j') + name.toUtf8());
            made.append(file.fileName());
        }
        return made;
    }

    // A call that doesn't fail gives "(no failure)", which matches none of the expected sentences,
    // so a missing exception fails the test too.
    static QString failureOf(const std::function<void()> &sending)
    {
        try {
            sending();
        } catch (const MailSender::Failure &failure) {
            return failure.sentence();
        }
        return QStringLiteral("(no failure)");
    }

    SmtpTestServer server{GetParam(), address, password};
    QTemporaryDir temporary;
    QTemporaryDir local;
    std::mutex argumentsMutex;
    QStringList arguments_;
};

} // namespace

TEST_P(MailSenderSmtp, ThreePhotosArriveByteForByteWithTheAccountsCredentials)
{
    const QStringList to = {QStringLiteral("ben@example.org"), QStringLiteral("cara@example.net")};
    const QByteArray message = MailSender::message(account(), to, QStringLiteral("Trauung – Auswahl"), QStringLiteral("Hallo,\nanbei."),
                                                   photos(), QDateTime::currentDateTime(), QStringLiteral("KV-TEST"));
    MailSender::send(message, account(), password, to);
    // ASSERT leaves the test here when nothing arrived, before first() is called on an empty list.
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.messages().first(), message);
    EXPECT_EQ(server.sender(0), address);
    // These are the recipients given to the server during sending, separate from the To line
    // inside the message.
    EXPECT_EQ(server.recipients(0), to);
}

TEST_P(MailSenderSmtp, AWrongPasswordOrAClosedPortGetsItsSentence)
{
    const QByteArray message = MailSender::message(account(), {QStringLiteral("ben@example.org")}, {}, {}, {}, QDateTime::currentDateTime(),
                                                   QStringLiteral("KV-TEST"));
    EXPECT_EQ(failureOf([&] { MailSender::send(message, account(), QStringLiteral("wrong"), {QStringLiteral("ben@example.org")}); }),
              QStringLiteral("The mail server didn't accept the user name and password."));
    // Everything but the port stays right, so the failure is about reaching the server and not
    // about logging in.
    MailAccount closed = account();
    closed.port = LoopbackDaemon::freePort();
    EXPECT_EQ(failureOf([&] { MailSender::send(message, closed, password, {QStringLiteral("ben@example.org")}); }),
              QStringLiteral("Couldn't reach the mail server (127.0.0.1). Check this computer is online, then send again."));
    EXPECT_TRUE(server.messages().isEmpty());
}

// A line break in the password or a recipient would end its line of curl's
// configuration and add options: refused, and nothing is sent.
TEST_P(MailSenderSmtp, ALineBreakInThePasswordOrARecipientSendsNothing)
{
    const QByteArray message = MailSender::message(account(), {QStringLiteral("ben@example.org")}, {}, {}, {}, QDateTime::currentDateTime(),
                                                   QStringLiteral("KV-TEST"));
    EXPECT_TRUE(failureOf([&] {
        MailSender::send(message, account(), password + QStringLiteral("\nmail-rcpt = \"eve@evil.example\""), {QStringLiteral("ben@example.org")});
    }).contains(QStringLiteral("line break")));
    // The message was written for a good recipient. The bad one is given to send() alone, so this
    // tests send()'s own refusal and not the one made while writing.
    EXPECT_TRUE(failureOf([&] {
        MailSender::send(message, account(), password, {QStringLiteral("ben@example.org\nmail-rcpt = \"eve@evil.example\"")});
    }).contains(QStringLiteral("line break")));
    EXPECT_TRUE(server.messages().isEmpty());
}

// Hostile names over the wire: the server gets the message exactly as written, with no
// header line of the attacker's and no recipient but the one asked for.
TEST_P(MailSenderSmtp, HostileNamesReachTheServerOnlyAsEncodedWords)
{
    // The same text goes into the file name, the sender's name and the subject, the three places
    // where outside text reaches a header.
    const QString hostile = QStringLiteral("x\r\nBcc: eve@evil.example");
    QFile attachment(local.filePath(QStringLiteral("photo") + hostile + QStringLiteral(".jpg")));
    ASSERT_TRUE(attachment.open(QIODevice::WriteOnly));
    attachment.write("jpeg");
    // Closing writes the bytes out before the message reads the file by its path.
    attachment.close();
    MailAccount named = account();
    named.name = QStringLiteral("Anna") + hostile;
    const QStringList to = {QStringLiteral("ben@example.org")};
    const QByteArray message = MailSender::message(named, to, QStringLiteral("Hi") + hostile, {}, {attachment.fileName()},
                                                   QDateTime::currentDateTime(), QStringLiteral("KV-TEST"));
    MailSender::send(message, named, password, to);
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.messages().first(), message);
    EXPECT_EQ(server.recipients(0), to);
    // Splitting at the line feed alone also catches a header that follows a bare line feed without
    // a carriage return.
    for (const QByteArray &line : server.messages().first().split('\n'))
        EXPECT_FALSE(line.startsWith("Bcc")) << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tls, MailSenderSmtp, testing::Values(SmtpTestServer::Tls::implicit, SmtpTestServer::Tls::starttls),
                         [](const testing::TestParamInfo<SmtpTestServer::Tls> &info) {
                             return info.param == SmtpTestServer::Tls::implicit ? "Smtps" : "Starttls";
                         });

// The test variables stand in for the keyring and the server's address: delivery finds
// the password there, whatever the account's own server.
TEST(MailSenderTestVariables, SupplyTheUrlAndThePassword)
{
    SmtpTestServer server(SmtpTestServer::Tls::implicit, address, password);
    if (!server.isRunning())
        GTEST_SKIP() << server.reason().toStdString();
    qputenv("KV_SMTP_URL", QStringLiteral("smtps://127.0.0.1:%1").arg(server.port()).toUtf8());
    // The entry wanted is second in the list and written in other capitals, so the lookup must go
    // past the first entry and ignore case.
    qputenv("KV_SMTP_PASSWORDS", (QStringLiteral("other@example.com=x,ANNA@Example.com=") + password).toUtf8());
    MailAccount elsewhere;
    elsewhere.address = address;
    // iCloud has a server of its own, so a message arriving here shows that the URL variable took
    // its place.
    elsewhere.provider = MailAccount::Provider::icloud;
    const QStringList to = {QStringLiteral("ben@example.org")};
    const QByteArray message = MailSender::message(elsewhere, to, {}, {}, {}, QDateTime::currentDateTime(), QStringLiteral("KV-TEST"));
    MailSender::deliver(message, elsewhere, to);
    // Cleared ahead of the ASSERT, which would leave the test at once and let the variables reach
    // later tests.
    qunsetenv("KV_SMTP_URL");
    qunsetenv("KV_SMTP_PASSWORDS");
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.messages().first(), message);
    try {
        // The variables are gone by now, yet the sentence expected is about the recipients and not
        // about a password or a server.
        MailSender::deliver(message, elsewhere, {});
        ADD_FAILURE() << "sent without recipients";
    } catch (const MailSender::Failure &failure) {
        EXPECT_EQ(failure.sentence(), QStringLiteral("Add who it's going to."));
    }
}
