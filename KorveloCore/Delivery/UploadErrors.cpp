#include "KorveloCore/Delivery/UploadErrors.h"

#include "KorveloCore/Delivery/CurlExit.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace UploadErrors {

namespace {

enum class Cause { login, notFound, down, quiet, secure, full, denied, dropped, noRename };

QString sentence(Cause cause, const QString &server)
{
    switch (cause) {
    case Cause::login: return QStringLiteral("The server (%1) didn't accept the user name and password.").arg(server);
    case Cause::notFound:
        return QStringLiteral("Couldn't find the server (%1). Check its address and that this computer is online.").arg(server);
    case Cause::down:
        return QStringLiteral("Couldn't reach the server (%1). It may be down, or the port may be wrong.").arg(server);
    case Cause::quiet:
        return QStringLiteral("The server (%1) stopped answering, so the upload was ended. Check the internet connection, "
                              "then upload again.")
            .arg(server);
    case Cause::secure:
        return QStringLiteral("Couldn't make a secure connection to %1. Check the connection's kind and the server's certificate.")
            .arg(server);
    case Cause::full:
        return QStringLiteral("The server (%1) couldn't store the whole file: its disk is full. Make room there, then upload again.")
            .arg(server);
    case Cause::denied:
        return QStringLiteral("The server (%1) didn't let this account write there (permission denied). Check the connection's "
                              "folder.")
            .arg(server);
    case Cause::dropped: return QStringLiteral("The connection to %1 dropped during the upload. Upload again.").arg(server);
    case Cause::noRename:
        return QStringLiteral("The server (%1) refused to rename a file it had received. Uploads need that: each file travels "
                              "under a temporary name and takes its own once all of it is there, so a half-sent file never "
                              "stands under its name. Ask the server's owner to allow renaming for this account.")
            .arg(server);
    }
    return {};
}

// FTP's reply codes after a refused or broken STOR, which curl quotes as a bare number:
// 452 and 552 say the disk or quota is full, and vsftpd answers a failed write (ENOSPC
// among the causes) with 451; 550 and 553 refuse the file name.
std::optional<Cause> ftpReplyCause(const QString &said)
{
    static const QRegularExpression full(QStringLiteral("\\b(451|452|552)\\b"));
    static const QRegularExpression denied(QStringLiteral("\\b(550|553)\\b"));
    if (full.match(said).hasMatch())
        return Cause::full;
    if (denied.match(said).hasMatch())
        return Cause::denied;
    return std::nullopt;
}

std::optional<Cause> curlCause(const QString &said)
{
    switch (CurlExit::code(said)) {
    case 67: return Cause::login;
    case 6: return Cause::notFound;
    case 7: return Cause::down;
    case 28: return Cause::quiet;
    case 35:
    case 60:
    case 64: return Cause::secure;
    case 9: return Cause::denied;
    case 21: return Cause::noRename; // a refused quote command: the uploads' only one that matters is the rename
    case 18: // the server didn't confirm the whole file
    case 52:
    case 55:
    case 56: return ftpReplyCause(said).value_or(Cause::dropped);
    default: break;
    }
    return ftpReplyCause(said);
}

// The lines sftp and ssh write that explain nothing: a "-mkdir" of a folder that is
// already there (OpenSSH's server says only "Failure" for it), ssh recording the server's
// key, sftp's own word when ssh is gone.
bool isNoise(const QString &line)
{
    return (line.startsWith(QLatin1String("remote mkdir ")) && line.endsWith(QLatin1String(": Failure")))
           || line.startsWith(QLatin1String("Warning: Permanently added"))
           || line == QLatin1String("Connection closed") || line == QLatin1String("Connection closed.");
}

std::optional<Cause> sftpLineCause(const QString &line)
{
    const struct
    {
        const char *words;
        Cause cause;
    } table[] = {
        {"Permission denied (", Cause::login}, // ssh's refused login lists the methods it tried
        {"Could not resolve hostname", Cause::notFound},
        {"Connection refused", Cause::down},
        {"No route to host", Cause::down},
        {"not responding", Cause::quiet},
        {"moved no byte for", Cause::quiet}, // the program's own words for a transfer that stalled
        {"Connection timed out", Cause::quiet},
        {"remote rename ", Cause::noRename},
        // OpenSSH's server has no word for a full disk: a failed write is "Failure".
        {"write remote ", Cause::full},
        {"No space left", Cause::full},
        {"Permission denied", Cause::denied},
        {"Connection reset", Cause::dropped},
    };
    for (const auto &row : table)
        if (line.contains(QLatin1String(row.words)))
            return row.cause;
    return std::nullopt;
}

QString sftpSentence(const QString &said, const QString &server)
{
    QStringList telling;
    for (const QString &line : said.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!isNoise(line.trimmed()))
            telling.append(line.trimmed());
    for (const QString &line : telling)
        if (const std::optional<Cause> cause = sftpLineCause(line))
            return sentence(*cause, server);
    return telling.isEmpty() ? said : telling.join(QLatin1Char('\n'));
}

} // namespace

QString plain(const QString &said, const QString &server)
{
    if (!said.startsWith(QLatin1String("curl: ")))
        return sftpSentence(said, server);
    const std::optional<Cause> cause = curlCause(said);
    return cause ? sentence(*cause, server) : CurlExit::words(said);
}

} // namespace UploadErrors
