/*
 * Checks the text side of sending mail, with no server: header words, base64 lines, the whole MIME
 * message, the sentences made from curl's errors and the reading of the recipients field.
 * Attachments are real files in a temporary folder, because the message is built from their paths
 * and reads their bytes. The date and the boundary are passed in, which leaves the Message-ID as
 * the one part of a message that has to be masked before comparing. Refusals arrive as
 * MailSender::Failure, and a call that should have thrown is reported by ADD_FAILURE.
 */
#include "KorveloCore/Delivery/MailSender.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A fixed time in UTC, so the Date line is the same in whatever zone the tests run: "Sat, 01 Jun
// 2024 14:05:09 +0000".
const QDateTime sent = QDateTime(QDate(2024, 6, 1), QTime(14, 5, 9), Qt::UTC);

// No host is set, so the account isn't complete. Writing a message needs just the name and the
// address.
MailAccount account(const QString &name = QStringLiteral("Anna Berg"), const QString &address = QStringLiteral("anna@example.com"))
{
    MailAccount account;
    account.provider = MailAccount::Provider::other;
    account.name = name;
    account.address = address;
    return account;
}

// The header lines of a message, up to its first empty line.
QStringList headers(const QByteArray &message)
{
    return QString::fromUtf8(message.left(message.indexOf("\r\n\r\n"))).split(QStringLiteral("\r\n"));
}

// The file closes when it goes out of scope, so its bytes are written out before a message reads
// the returned path.
QString writeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

} // namespace

TEST(MailSender, HeaderWordsAndBase64Lines)
{
    // Plain ASCII passes through. Anything else, and any control character, turns the whole text
    // into one encoded word: "Café" is five bytes in UTF-8, which make the eight characters
    // "Q2Fmw6k=".
    EXPECT_EQ(MailSender::headerWord(QStringLiteral("Wedding photos")), QStringLiteral("Wedding photos"));
    EXPECT_EQ(MailSender::headerWord(QStringLiteral("Café")), QStringLiteral("=?UTF-8?B?Q2Fmw6k=?="));
    EXPECT_EQ(MailSender::headerWord(QStringLiteral("a\r\nBcc: x@y")), QStringLiteral("=?UTF-8?B?YQ0KQmNjOiB4QHk=?="));
    EXPECT_EQ(MailSender::headerWord(QStringLiteral("tab\there")), QStringLiteral("=?UTF-8?B?dGFiCWhlcmU=?="));
    // 57 bytes fill one line of 76 base64 characters, and its CRLF makes 78. The 58th byte starts
    // a second line with a line end of its own. No bytes give no line at all.
    EXPECT_EQ(MailSender::wrapped(QByteArray(57, 'x')).size(), 78);
    EXPECT_EQ(MailSender::wrapped(QByteArray(58, 'x')).count("\r\n"), 2);
    EXPECT_TRUE(MailSender::wrapped({}).isEmpty());
}

TEST(MailSender, TheMessageIsWrittenLineByLine)
{
    QTemporaryDir folder;
    // 100 bytes need two base64 lines: 57 bytes in the first, and the other 43 as 60 characters
    // ending in "==". The capital ".JPG" must still be found to be image/jpeg.
    const QString photo = writeFile(folder, QStringLiteral("IMG_1.JPG"), QByteArray(100, 'p'));
    const QString other = writeFile(folder, QStringLiteral("Grüße \"1\".png"), "png");
    // The quotes and the trailing blank in the sender's name must be gone from the From line,
    // which puts quotes of its own around the name. The body's lone line feed becomes CRLF before
    // encoding: "SGkNCnRoZXJl" is "Hi", CR, LF, "there".
    const QByteArray message = MailSender::message(account(QStringLiteral("\"Anna\" Berg ")), {QStringLiteral("a@b.c"), QStringLiteral("d@e.f")},
                                                   QStringLiteral("Hochzeit – Fotos"), QStringLiteral("Hi\nthere"), {photo, other}, sent,
                                                   QStringLiteral("KV-B"));
    // The ID differs from run to run. The pattern takes just 36 characters of capital hexadecimal
    // digits and hyphens, so an ID of another shape stays in the text and fails the comparison.
    QString text = QString::fromUtf8(message);
    text.replace(QRegularExpression(QStringLiteral("Message-ID: <[0-9A-F-]{36}@")), QStringLiteral("Message-ID: <ID@"));
    const QString expected = QStringLiteral(
        "From: \"Anna Berg\" <anna@example.com>\r\n"
        "To: a@b.c, d@e.f\r\n"
        "Subject: =?UTF-8?B?SG9jaHplaXQg4oCTIEZvdG9z?=\r\n"
        "Date: Sat, 01 Jun 2024 14:05:09 +0000\r\n"
        "Message-ID: <ID@example.com>\r\n"
        "MIME-Version: 1.0\r\n"
        "X-Mailer: Korvelo\r\n"
        "Content-Type: multipart/mixed; boundary=\"KV-B\"\r\n"
        "\r\n"
        "--KV-B\r\n"
        "Content-Type: text/plain; charset=utf-8\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "\r\n"
        "SGkNCnRoZXJl\r\n"
        "--KV-B\r\n"
        "Content-Type: image/jpeg; name=\"IMG_1.JPG\"\r\n"
        "Content-Disposition: attachment; filename=\"IMG_1.JPG\"\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "\r\n"
        "cHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBw\r\n"
        "cHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcA==\r\n"
        "--KV-B\r\n"
        "Content-Type: application/octet-stream; name=\"=?UTF-8?B?R3LDvMOfZSAxLnBuZw==?=\"\r\n"
        "Content-Disposition: attachment; filename*=UTF-8''Gr%C3%BC%C3%9Fe%20%221%22.png\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "\r\n"
        "cG5n\r\n"
        "--KV-B--\r\n");
    EXPECT_EQ(text.toStdString(), expected.toStdString());
}

// Names and addresses come from outside: a line break in them must never reach a header
// as one, where it would add "Bcc:" (or any header) of anyone's choosing.
TEST(MailSender, HostileNamesTakeTheEncodedFormsAndHostileAddressesAreRefused)
{
    QTemporaryDir folder;
    // Linux allows every byte but "/" and NUL in a file name, so a file can really carry a line
    // break in its name.
    const QString attachment = writeFile(folder, QStringLiteral("a\r\nBcc: eve@evil.example.jpg"), "x");
    const QByteArray message = MailSender::message(account(QStringLiteral("Anna\r\nBcc: eve@evil.example")), {QStringLiteral("a@b.c")},
                                                   QStringLiteral("x\r\nBcc: eve@evil.example"), {}, {attachment}, sent, QStringLiteral("KV-B"));
    for (const QString &line : QString::fromUtf8(message).split(QStringLiteral("\r\n")))
        EXPECT_FALSE(line.startsWith(QStringLiteral("Bcc"))) << line.toStdString();
    // An encoded word stands bare in the From line, without the quotes a plain name gets.
    EXPECT_EQ(headers(message).first(), QStringLiteral("From: =?UTF-8?B?QW5uYQ0KQmNjOiBldmVAZXZpbC5leGFtcGxl?= <anna@example.com>"));
    EXPECT_TRUE(message.contains("filename*=UTF-8''a%0D%0ABcc%3A%20eve%40evil.example.jpg"));

    // "named" is what the sentence must say right after "The ", which shows which of the two
    // addresses was refused. In each row the other address is a good one.
    struct Case
    {
        const char *name;
        QString address;
        QString recipient;
        QString named;
    };
    const Case refused[] = {
        {"recipient with a lone carriage return", QStringLiteral("anna@example.com"), QStringLiteral("a@b.c\rBcc: eve@evil.example"),
         QStringLiteral("recipient")},
        {"recipient with a space", QStringLiteral("anna@example.com"), QStringLiteral("a@b.c Bcc"), QStringLiteral("recipient")},
        {"address with a line feed", QStringLiteral("anna@example.com\nBcc: eve@evil.example"), QStringLiteral("a@b.c"),
         QStringLiteral("sending address")},
    };
    for (const Case &row : refused) {
        SCOPED_TRACE(row.name);
        try {
            MailSender::message(account(QStringLiteral("Anna"), row.address), {row.recipient}, {}, {}, {}, sent, QStringLiteral("KV-B"));
            ADD_FAILURE() << "written";
        } catch (const MailSender::Failure &failure) {
            EXPECT_TRUE(failure.sentence().startsWith(QStringLiteral("The ") + row.named)) << failure.what();
        }
    }
}

TEST(MailSender, CurlFailuresReadAsSentencesByCode)
{
    // The code is read from both "curl: (6)" and "curl failed (7)". A code without a sentence of
    // its own, such as 26 here, keeps curl's text and loses just the "curl: " in front.
    const struct
    {
        const char *text;
        const char *sentence;
    } cases[] = {
        {"curl: (6) Could not resolve host: mx", "Couldn't find the mail server (mx). Check this computer is online, then send again."},
        {"curl failed (7)", "Couldn't reach the mail server (mx). Check this computer is online, then send again."},
        {"curl: (28) timeout", "The mail server (mx) stopped answering. Check the internet connection, then send again."},
        {"curl: (60) cert", "Couldn't make a secure connection to mx. Check the outgoing server and security settings in Send From."},
        {"curl: (56) reset", "The connection to mx dropped while sending. Send again."},
        {"curl: (26) Failed to open/read local data", "(26) Failed to open/read local data"},
    };
    for (const auto &row : cases)
        EXPECT_EQ(MailSender::plainError(QString::fromUtf8(row.text), QStringLiteral("mx")), QString::fromUtf8(row.sentence)) << row.text;
}

TEST(MailSender, AnAttachmentThatVanishedIsAFailureNamingIt)
{
    try {
        MailSender::message(account(), {QStringLiteral("a@b.c")}, {}, {}, {QStringLiteral("/nonexistent/gone.jpg")}, sent, QStringLiteral("KV-B"));
        ADD_FAILURE() << "written";
    } catch (const MailSender::Failure &failure) {
        EXPECT_TRUE(failure.sentence().contains(QStringLiteral("/nonexistent/gone.jpg"))) << failure.what();
    }
}

TEST(MailSender, RecipientsInEveryFormTheFieldTakes)
{
    const struct
    {
        const char *name;
        QString typed;
        QStringList found;
    } cases[] = {
        {"three separators with blanks", QStringLiteral(" a@b.c ,d@e.f;\tg@h.i\nj@k.l "),
         {QStringLiteral("a@b.c"), QStringLiteral("d@e.f"), QStringLiteral("g@h.i"), QStringLiteral("j@k.l")}},
        {"carriage return and line feed", QStringLiteral("a@b.c\r\nd@e.f"), {QStringLiteral("a@b.c"), QStringLiteral("d@e.f")}},
        {"name and address", QStringLiteral("Anna Berg < anna@example.com >, \"B\" <b@c.d>"),
         {QStringLiteral("anna@example.com"), QStringLiteral("b@c.d")}},
        {"empty brackets and no at sign", QStringLiteral("<>, nobody, ;;"), {}},
        {"duplicates stay", QStringLiteral("a@b.c, a@b.c"), {QStringLiteral("a@b.c"), QStringLiteral("a@b.c")}},
        {"a lone carriage return separates too", QStringLiteral("a@b.c\rBcc: e@f.g"), {QStringLiteral("a@b.c"), QStringLiteral("e@f.g")}},
        {"blanks separate", QStringLiteral("a@b.c d@e.f"), {QStringLiteral("a@b.c"), QStringLiteral("d@e.f")}},
        {"nothing", QString(), {}},
    };
    for (const auto &row : cases)
        EXPECT_EQ(MailSender::recipients(row.typed), row.found) << row.name;
}
