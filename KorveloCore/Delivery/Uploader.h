#pragma once

#include "KorveloCore/Delivery/ToolCancel.h"
#include "KorveloCore/Delivery/UploadConnection.h"
#include "Platform/Errors/Error.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

// Sends files to a server by FTP or FTPS through curl, or by SFTP through sftp, and runs
// the command-line tools that e-mail delivery shares. Every function blocks its caller
// until the child process has ended; they share no state, so two uploads may run at once.
//
// A file travels under a hidden temporary name in the remote folder and takes its own
// name only once the server holds all of its bytes: a server whose disk fills, or a
// connection that drops, leaves no half file where the client looks. A temporary that
// didn't make it is removed, after a Cancel too. A transfer that goes quiet for
// quietLimit() ends in a failure; a ToolCancel ends it at once.
//
// Secrets never appear among a child's arguments: curl reads its whole configuration
// from standard input, and sftp gets a password from an askpass script that prints it
// from the child's own environment.
namespace Uploader {

// What a tool said when it failed, or why nothing was run; what() is the user's sentence.
class Failure : public Korvelo::Error
{
public:
    explicit Failure(const QString &sentence, QByteArray output = {}, QString toolsWords = {})
        : Korvelo::Error(sentence)
        , m_output(std::move(output))
        , m_toolsWords(std::move(toolsWords))
    {
    }

    // What the tool wrote to standard output before it failed: how far a batch got.
    const QByteArray &output() const { return m_output; }
    // What the tool wrote to standard error, trimmed; empty when the failure is in the
    // program's own words (a tool that couldn't start, a Cancel, a bare exit status).
    const QString &toolsWords() const { return m_toolsWords; }

private:
    QByteArray m_output;
    QString m_toolsWords;
};

using Progress = std::function<void(const QString &file)>;

// Uploads `files` in order into `folder` on the connection's server, calling `progress`
// with each file once it stands there under its own name. FTP and FTPS stop at the first
// failing file; SFTP sends the whole list in one session and names the files that arrived
// at its end. Throws Failure in a plain sentence (the tool's own words go to the log), or
// AtomicFile::Failure for the SFTP working files.
void upload(const QStringList &files, const QString &folder, const UploadConnection &connection,
            const std::optional<QString> &password, const Progress &progress = {}, const ToolCancel &cancel = {});

// The connection's test: a small file sent into `folder` the way uploads send, then
// removed. Throws Failure saying why uploads would fail, a server that refuses to rename
// files among the reasons.
void testConnection(const QString &folder, const UploadConnection &connection, const std::optional<QString> &password);

// Runs `tool` (a path; no shell) with `arguments`, the program's environment plus `env`,
// and `input` written to its standard input, which is then closed. Returns what the tool
// wrote to standard output when it exits 0; otherwise throws Failure with what it wrote
// to standard error, trimmed, or "<tool name> failed (<status>)" when that is empty. A
// tool that cannot be started, or one ended by `cancel`, throws Failure saying so; with
// `quiet`, so does one that moves no byte for that long (ended, its words "<tool name>
// moved no byte for <n> seconds"). Either ended tool's Failure keeps its output.
QByteArray run(const QString &tool, const QStringList &arguments, const std::optional<QString> &input = std::nullopt,
               const QMap<QString, QString> &env = {}, const ToolCancel &cancel = {},
               std::optional<std::chrono::seconds> quiet = std::nullopt);

// How long a transfer may go without moving a byte before it ends in a failure: 60
// seconds unless a test says otherwise. It is the transfer's own bytes that count (what
// the server takes and acknowledges), not a connection that answers its keep-alives.
std::chrono::seconds quietLimit();
void setQuietLimit(std::chrono::seconds limit);

// "galleries//2024/" becomes "/galleries/2024"; an empty folder or slashes alone "/".
QString normalisedFolder(const QString &folder);

// The hidden name a file travels under until all of it has arrived.
QString partName();
// run() for a transfer, ended once quiet for quietLimit(): the tool's own words go to the
// log, and the Failure thrown says them in a sentence for the user about `server`.
QByteArray transfer(const QString &tool, const QStringList &arguments, const std::optional<QString> &input,
                    const QMap<QString, QString> &env, const ToolCancel &cancel, const QString &server);
// Why a file that arrived short wasn't given its name.
Failure shortArrival(const QString &file, qint64 held, const QString &server);
// After a failure: removes the temporaries named, and logs what the server kept.
void removeLeftParts(const QStringList &names, const QString &folder, const UploadConnection &connection,
                     const std::optional<QString> &password);
// Removes the named files from the normalised folder, as far as the server lets it;
// throws Failure when it can't.
void removeRemote(const QStringList &names, const QString &folder, const UploadConnection &connection,
                  const std::optional<QString> &password);
void curlRemove(const QString &name, const QString &folder, const UploadConnection &connection,
                const std::optional<QString> &password);
void sftpRemove(const QStringList &names, const QString &folder, const UploadConnection &connection,
                const std::optional<QString> &password);

// The transfer of one file by FTP or FTPS, given the normalised folder.
void curl(const QString &file, const QString &folder, const UploadConnection &connection,
          const std::optional<QString> &password, const ToolCancel &cancel);
// The transfer of every file by SFTP, given the normalised folder; `progress` hears of
// the files that arrived, even when others failed.
void sftp(const QStringList &files, const QString &folder, const UploadConnection &connection,
          const std::optional<QString> &password, const Progress &progress, const ToolCancel &cancel);

// Called with each tool and its arguments just before it starts, so tests can see that
// no secret is ever among them. Not for the program's own use.
void setLaunchObserver(std::function<void(const QString &tool, const QStringList &arguments)> observer);

} // namespace Uploader
