/*
 * Writes an e-mail as MIME bytes and picks the recipients' addresses out of typed text. message()
 * first refuses addresses that can't go raw into a header, then appends the headers, the body and
 * one part per attachment, and closes with the final boundary. The smaller functions each produce
 * one piece in the form its header needs, choosing between plain and encoded text by the same
 * printable-ASCII test. Body and files go through wrapped(), whose Base64 holds no hyphen, so
 * their content can't be mistaken for a boundary line. Nothing is kept between calls.
 */
#include "KorveloCore/Delivery/MailSender.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>

namespace MailSender {

namespace {

// The Message-ID's domain when the address gives none.
const QString fallbackDomain = QStringLiteral("korvelo.invalid");

// The space (0x20) isn't counted, so names and subjects may hold it; DEL (0x7f) is.
bool isControl(QChar character)
{
    return character.unicode() < 0x20 || character.unicode() == 0x7f;
}

// Printable ASCII: what a header may hold as it is. A control character among ASCII
// letters (a CR LF that would start a header of its own) takes the encoded form.
bool isPrintableAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar character) { return character.unicode() < 0x80 && !isControl(character); });
}

// Addresses go raw into From, To, the Message-ID and curl's "mail-from" and "mail-rcpt".
void refuseUnsafe(const QString &address, const QString &role)
{
    // isSpace() also catches blanks beyond ASCII, such as the no-break space, which isControl()
    // lets through.
    const bool unsafe = std::any_of(address.cbegin(), address.cend(), [](QChar character) {
        return isControl(character) || character.isSpace();
    });
    if (unsafe)
        throw Failure::other(QStringLiteral("The %1 “%2” holds a space or a control character, so the email wasn't sent.").arg(role, address));
}

QString displayText(const MailAccount &account)
{
    // The name goes between double quotes below, so a quote inside it would end it early. A name
    // made only of quotes and blanks ends up empty, and the bare address is used.
    const QString name = QString(account.name).remove(QLatin1Char('"')).trimmed();
    if (name.isEmpty())
        return account.address;
    if (isPrintableAscii(name))
        return QLatin1Char('"') + name + QStringLiteral("\" <") + account.address + QLatin1Char('>');
    // An encoded word isn't decoded inside a quoted string, so this form carries no quotes around
    // the name.
    return headerWord(name) + QStringLiteral(" <") + account.address + QLatin1Char('>');
}

QString messageIdDomain(const QString &address)
{
    const QStringList pieces = address.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? fallbackDomain : pieces.last();
}

QString dateText(const QDateTime &date)
{
    const QDateTime local = date.toLocalTime();
    // The sign is written apart from the digits, which come from the absolute value: an offset of
    // -12600 seconds is -210 minutes, and 210 / 60 = 3 with 30 left gives "-0330".
    const int offset = local.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
    // The C locale keeps the day and month names English, as mail dates need, whatever language
    // the user's system has.
    return QLocale::c().toString(local, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + zone;
}

// RFC 5987's attr-char: everything else is percent-encoded in "filename*".
QString extendedFileName(const QString &name)
{
    static const QByteArray attrChars =
        QByteArrayLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$&+-.^_`|~");
    QString encoded;
    // Works on UTF-8 bytes, not characters, so one character may give several escapes: "é.jpg"
    // becomes "%C3%A9.jpg". The cast to uchar keeps bytes above 0x7f from turning negative before
    // they are written as hex.
    for (const char byte : name.toUtf8()) {
        if (attrChars.contains(byte))
            encoded += QLatin1Char(byte);
        else
            encoded += QStringLiteral("%%1").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    return QStringLiteral("filename*=UTF-8''") + encoded;
}

QString attachmentHead(const QString &path, const QString &boundary)
{
    const QFileInfo file(path);
    // Composed form makes a letter and its separate accent one character, so a name stored
    // decomposed on disk is sent the usual way.
    const QString name = file.fileName().normalized(QString::NormalizationForm_C);
    const QString extension = file.suffix().toLower();
    const QString type = extension == QLatin1String("jpg") || extension == QLatin1String("jpeg") ? QStringLiteral("image/jpeg")
                                                                                                   : QStringLiteral("application/octet-stream");
    // A plain name such as photo.jpg goes quoted into both parameters. With a quote in it, a"b.jpg
    // gives name="ab.jpg" and filename*=UTF-8''a%22b.jpg.
    const bool plain = isPrintableAscii(name) && !name.contains(QLatin1Char('"'));
    // A quote in an otherwise plain name is dropped from the quoted name value; the
    // file-name parameter keeps it, percent-encoded.
    const QString nameValue = plain ? name : headerWord(QString(name).remove(QLatin1Char('"')));
    const QString fileName = plain ? QStringLiteral("filename=\"") + name + QLatin1Char('"') : extendedFileName(name);
    return QStringLiteral("--") + boundary + QStringLiteral("\r\nContent-Type: ") + type + QStringLiteral("; name=\"") + nameValue
           + QStringLiteral("\"\r\nContent-Disposition: attachment; ") + fileName
           + QStringLiteral("\r\nContent-Transfer-Encoding: base64\r\n\r\n");
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // Checked after the read, so it catches a file that didn't open as well as one that failed
    // partway. An empty file is no error and gives an empty attachment.
    if (file.error() != QFileDevice::NoError)
        throw Failure::other(QStringLiteral("Couldn't read “%1”: %2").arg(path, file.errorString()));
    return bytes;
}

} // namespace

QStringList recipients(const QString &typed)
{
    // Blanks separate too: "ann@example.com bob@example.com" is two people, and a name
    // before "<address>" falls away as pieces without an at sign.
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    QStringList found;
    for (const QString &piece : typed.split(separators, Qt::SkipEmptyParts)) {
        QString address = piece;
        const qsizetype open = address.indexOf(QLatin1Char('<'));
        const qsizetype close = address.lastIndexOf(QLatin1Char('>'));
        // Both brackets must be there in this order; a piece with only one of them keeps it. "<>"
        // gives an empty address, which the at-sign test drops.
        if (open >= 0 && close > open)
            address = address.mid(open + 1, close - open - 1);
        if (address.contains(QLatin1Char('@')))
            found.append(address);
    }
    return found;
}

QString headerWord(const QString &text)
{
    if (isPrintableAscii(text))
        return text;
    // "é" is the bytes C3 A9 in UTF-8 and becomes "=?UTF-8?B?w6k=?=". An empty text counts as
    // printable and is returned as it is.
    return QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(text.toUtf8().toBase64()) + QStringLiteral("?=");
}

QByteArray wrapped(const QByteArray &bytes)
{
    const QByteArray base64 = bytes.toBase64();
    QByteArray lines;
    // Two line-end bytes per 76 characters are one per 38, and the 2 covers a last short line. For
    // 60 bytes, Base64 has 80 characters: 80 + 2 + 2 = 84, exactly the lines of 76 and 4 with
    // their ends.
    lines.reserve(base64.size() + base64.size() / 38 + 2);
    for (qsizetype at = 0; at < base64.size(); at += 76)
        lines += base64.mid(at, 76) + "\r\n";
    return lines;
}

QByteArray message(const MailAccount &account, const QStringList &recipients, const QString &subject, const QString &body,
                   const QStringList &attachments, const QDateTime &date, const QString &boundary)
{
    refuseUnsafe(account.address, QStringLiteral("sending address"));
    for (const QString &recipient : recipients)
        refuseUnsafe(recipient, QStringLiteral("recipient"));
    // The subject passes through headerWord(), so a line break in it can't start a header. The
    // Message-ID gets a new UUID on each call, so equal arguments still give different bytes. The
    // boundary goes in as given and must be fit for a quoted header value.
    QByteArray text = (QStringLiteral("From: ") + displayText(account) + QStringLiteral("\r\nTo: ") + recipients.join(QStringLiteral(", "))
                       + QStringLiteral("\r\nSubject: ") + headerWord(subject) + QStringLiteral("\r\nDate: ") + dateText(date)
                       + QStringLiteral("\r\nMessage-ID: <") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                       + QLatin1Char('@') + messageIdDomain(account.address)
                       + QStringLiteral(">\r\nMIME-Version: 1.0\r\nX-Mailer: Korvelo\r\nContent-Type: multipart/mixed; boundary=\"")
                       + boundary + QStringLiteral("\"\r\n\r\n--") + boundary
                       + QStringLiteral("\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"))
                          .toUtf8();
    QString lines = body;
    // Line ends are first brought down to LF and then raised to CR LF; replacing LF directly would
    // turn an existing CR LF into CR CR LF.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    text += wrapped(lines.toUtf8());
    for (const QString &path : attachments) {
        text += attachmentHead(path, boundary).toUtf8();
        // The part's head ends with a blank line and wrapped() ends with CR LF, so the next
        // boundary starts a line of its own even after an empty file.
        text += wrapped(contentsOf(path));
    }
    text += (QStringLiteral("--") + boundary + QStringLiteral("--\r\n")).toUtf8();
    return text;
}

} // namespace MailSender
