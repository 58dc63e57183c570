/*
 * Delivers a finished message, either through the Gmail API or by running curl against the
 * account's SMTP server. deliver() picks the route and, for SMTP, fetches the password and calls
 * send(). send() checks its input, works out the URL, builds curl's configuration, writes the
 * message into a private folder and runs curl. Failures of the upload code are caught here and
 * rethrown as this sender's Failure, with a sentence chosen by curl's exit code or, for a refused
 * login, by the provider.
 */
#include "KorveloCore/Delivery/MailSender.h"

#include "KorveloCore/Delivery/CurlConfiguration.h"
#include "KorveloCore/Delivery/CurlExit.h"
#include "KorveloCore/Delivery/GoogleAuth.h"
#include "KorveloCore/Delivery/PrivateFolder.h"
#include "KorveloCore/Delivery/Uploader.h"
#include "KorveloCore/Support/MailKeychain.h"
#include "Platform/Files/AtomicFile.h"

namespace MailSender {

namespace {

const QString curlTool = QStringLiteral("/usr/bin/curl");

QString loginSentence(MailAccount::Provider provider)
{
    switch (provider) {
    case MailAccount::Provider::gmail:
        return QStringLiteral("Gmail didn't accept the email address and app password. It needs an app password (16 letters, "
                              "made at https://myaccount.google.com/apppasswords), not your normal Gmail password.");
    case MailAccount::Provider::icloud:
        return QStringLiteral("iCloud didn't accept the email address and app-specific password (made at "
                              "https://account.apple.com › Sign-In and Security).");
    case MailAccount::Provider::other: break;
    }
    return QStringLiteral("The mail server didn't accept the user name and password.");
}

// A test URL wins over KV_SMTP_URL, and that over the account's server; `overridden` tells the
// caller that one of the first two was used.
QString serverURL(const MailAccount::Server &server, const std::optional<QString> &testURL, bool *overridden)
{
    *overridden = true;
    if (testURL)
        return *testURL;
    // A variable that is set but empty counts as not set.
    if (!qEnvironmentVariableIsEmpty("KV_SMTP_URL"))
        return qEnvironmentVariable("KV_SMTP_URL");
    *overridden = false;
    const QString scheme = server.security == MailAccount::Security::ssl ? QStringLiteral("smtps") : QStringLiteral("smtp");
    return QStringLiteral("%1://%2:%3").arg(scheme, server.host).arg(server.port);
}

// What curl reads on standard input. A value that would break its line is refused as
// this sender's own failure, before anything is written or run.
QString curlConfiguration(const MailAccount &account, const QString &password, const QStringList &recipients, const QString &url,
                          const QString &messageFile, bool requireTls)
{
    try {
        CurlConfiguration configuration;
        // The third argument names the value in words for the refusal, so the user's sentence can
        // speak of it without showing the password.
        configuration.add(QStringLiteral("url"), url, QStringLiteral("mail server's address"));
        configuration.add(QStringLiteral("user"), account.address + QLatin1Char(':') + password, QStringLiteral("address or password"));
        configuration.add(QStringLiteral("mail-from"), account.address, QStringLiteral("sending address"));
        configuration.add(QStringLiteral("upload-file"), messageFile, QStringLiteral("message's file"));
        configuration.add(QStringLiteral("silent"));
        configuration.add(QStringLiteral("show-error"));
        configuration.add(QStringLiteral("connect-timeout = 20"));
        configuration.add(QStringLiteral("max-time = 600"));
        // A test server's URL says itself whether it wants TLS.
        if (requireTls)
            configuration.add(QStringLiteral("ssl-reqd"));
        // curl takes one mail-rcpt per address. These, not the message's To header, decide who the
        // SMTP server delivers to.
        for (const QString &recipient : recipients)
            configuration.add(QStringLiteral("mail-rcpt"), recipient, QStringLiteral("recipient “%1”").arg(recipient));
        return configuration.text();
    } catch (const Uploader::Failure &refused) {
        // Callers of send() handle this sender's Failure, so the upload code's own type must not
        // get out of here.
        throw Failure::other(refused.sentence());
    }
}

} // namespace

// Private, so a Failure comes from one of the four makers below, which keep kind and sentence
// matched.
Failure::Failure(Kind kind, const QString &sentence)
    : Korvelo::Error(sentence)
    , m_kind(kind)
{
}

Failure Failure::login(MailAccount::Provider provider)
{
    return {Kind::login, loginSentence(provider)};
}

Failure Failure::other(const QString &sentence)
{
    return {Kind::other, sentence};
}

Failure Failure::noRecipients()
{
    return {Kind::noRecipients, QStringLiteral("Add who it's going to.")};
}

Failure Failure::noPassword()
{
    return {Kind::noPassword, QStringLiteral("Add the account's app password first.")};
}

QString plainError(const QString &text, const QString &server)
{
    // Code 28 covers both limits set in curlConfiguration(): 20 seconds to connect and 600 for the
    // whole transfer. Codes without a sentence of their own fall through to curl's words.
    switch (CurlExit::code(text)) {
    case 6: return QStringLiteral("Couldn't find the mail server (%1). Check this computer is online, then send again.").arg(server);
    case 7: return QStringLiteral("Couldn't reach the mail server (%1). Check this computer is online, then send again.").arg(server);
    case 28: return QStringLiteral("The mail server (%1) stopped answering. Check the internet connection, then send again.").arg(server);
    case 35:
    case 60:
        return QStringLiteral("Couldn't make a secure connection to %1. Check the outgoing server and security settings in Send From.")
            .arg(server);
    case 52:
    case 55:
    case 56: return QStringLiteral("The connection to %1 dropped while sending. Send again.").arg(server);
    default: break;
    }
    return CurlExit::words(text);
}

void deliver(const QByteArray &message, const MailAccount &account, const QStringList &recipients)
{
    // Checked before the route is chosen, so an empty list reads no password and calls no Google
    // code.
    if (recipients.isEmpty())
        throw Failure::noRecipients();
    if (account.usesGoogleSignIn()) {
        // The recipients aren't handed over on this route, so they must already stand in the
        // message's own headers.
        GoogleAuth::send(message, account.address);
        return;
    }
    send(message, account, MailKeychain::passwordNow(account.address), recipients);
}

void send(const QByteArray &message, const MailAccount &account, const std::optional<QString> &password,
          const QStringList &recipients, const std::optional<QString> &testURL)
{
    // Repeated from deliver() because send() can also be called directly.
    if (recipients.isEmpty())
        throw Failure::noRecipients();
    if (!password || password->isEmpty())
        throw Failure::noPassword();
    const MailAccount::Server server = account.server();
    bool overridden = false;
    const QString url = serverURL(server, testURL, &overridden);
    // Lives until send() returns or throws, which removes the message's file only after curl has
    // ended.
    const PrivateFolder working(QStringLiteral("kv-mail-"));
    const QString messageFile = working.file(QStringLiteral("message.eml"));
    // Built before the message is written, so a refused value stops here. Without ssl-reqd, curl
    // could go on in clear text when a STARTTLS server offers no TLS; an smtps URL needs no such
    // demand.
    const QString configuration = curlConfiguration(account, *password, recipients, url, messageFile,
                                                    server.security == MailAccount::Security::starttls && !overridden);
    AtomicFile::write(messageFile, message);
    try {
        // "-K -" makes curl read its options from standard input, which keeps the password out of
        // the argument list that other processes can see.
        Uploader::run(curlTool, {QStringLiteral("-K"), QStringLiteral("-")}, configuration);
    } catch (const Uploader::Failure &failure) {
        const QString text = failure.sentence();
        // 67 is curl's exit code for a refused login. It is tested before plainError(), which has
        // no case for it and doesn't know the provider.
        if (text.contains(QStringLiteral("(67)")) || text.contains(QStringLiteral("login denied"), Qt::CaseInsensitive))
            throw Failure::login(account.provider);
        throw Failure::other(plainError(text, server.host));
    }
}

} // namespace MailSender
