#pragma once

#include "KorveloCore/Delivery/MailAccount.h"
#include "Platform/Errors/Error.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// E-mail out of the program: each message written byte for byte as MIME, then delivered
// over SMTP by curl (its whole configuration, password included, on standard input) or
// through the Gmail API after a Google sign-in. No state; deliver and send block their
// (background) caller until the message has gone or failed.
namespace MailSender {

// Why a message didn't go; what() is the user's sentence.
class Failure : public Korvelo::Error
{
public:
    enum class Kind { login, other, noRecipients, noPassword };

    static Failure login(MailAccount::Provider provider);
    static Failure other(const QString &sentence);
    static Failure noRecipients();
    static Failure noPassword();

    Kind kind() const { return m_kind; }

private:
    Failure(Kind kind, const QString &sentence);
    Kind m_kind;
};

// The most picture bytes one e-mail carries when several pictures share it.
constexpr qint64 maxAttachmentBytes = 16'000'000;

// The addresses typed in a "To" field: pieces between commas, semicolons and white space
// (line breaks included); of "<address>" only the address; only pieces holding an at
// sign, in order, duplicates kept.
QStringList recipients(const QString &typed);

// The message: headers, the body as text and each file as an attachment, CR LF line ends.
// Names are made safe for their headers; an address or recipient that holds a space or a
// control character (which would add header lines or curl options) is refused with a
// Failure naming it, before anything is read; so is a file that can't be read.
QByteArray message(const MailAccount &account, const QStringList &recipients, const QString &subject, const QString &body,
                   const QStringList &attachments, const QDateTime &date, const QString &boundary);

// Sends by the account's route: the Gmail API when it signed in with Google, else SMTP
// with the app password from the keyring.
void deliver(const QByteArray &message, const MailAccount &account, const QStringList &recipients);
// SMTP through curl. `testURL` (or "KV_SMTP_URL") replaces the server's URL.
void send(const QByteArray &message, const MailAccount &account, const std::optional<QString> &password,
          const QStringList &recipients, const std::optional<QString> &testURL = std::nullopt);

// curl's failure text as a sentence for the user, by curl's exit code.
QString plainError(const QString &text, const QString &server);
// The text itself when it is printable ASCII; otherwise one RFC 2047 encoded word.
QString headerWord(const QString &text);
// Base64 in lines of 76 characters, each ended by CR LF.
QByteArray wrapped(const QByteArray &bytes);

} // namespace MailSender
