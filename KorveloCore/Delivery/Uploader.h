#pragma once

#include "KorveloCore/Delivery/UploadConnection.h"
#include "Platform/Error.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Sends files to a server by FTP or FTPS through curl, or by SFTP through sftp, and runs
// the command-line tools that e-mail delivery shares. Every function blocks its caller
// until the child process has ended; they share no state, so two uploads may run at once.
//
// Secrets never appear among a child's arguments: curl reads its whole configuration
// from standard input, and sftp gets a password from an askpass script that prints it
// from the child's own environment.
namespace Uploader {

// What a tool said when it failed, or why nothing was run; what() is the user's sentence.
class Failure : public Korvelo::Error
{
public:
    using Korvelo::Error::Error;
};

using Progress = std::function<void(const QString &file)>;

// Uploads `files` in order into `folder` on the connection's server, calling `progress`
// with each file once it is known to be there. FTP and FTPS stop at the first failing
// file; SFTP sends the whole list in one session and reports progress only when all
// arrived. Throws Failure, or AtomicFile::Failure for the SFTP working files.
void upload(const QStringList &files, const QString &folder, const UploadConnection &connection,
            const std::optional<QString> &password, const Progress &progress = {});

// Runs `tool` (a path; no shell) with `arguments`, the program's environment plus `env`,
// and `input` written to its standard input, which is then closed. Returns when the tool
// exits 0; otherwise throws Failure with what it wrote to standard error, trimmed, or
// "<tool name> failed (<status>)" when that is empty. A tool that cannot be started
// throws Failure saying so.
void run(const QString &tool, const QStringList &arguments, const std::optional<QString> &input = std::nullopt,
         const QMap<QString, QString> &env = {});

// "galleries//2024/" becomes "/galleries/2024"; an empty folder or slashes alone "/".
QString normalisedFolder(const QString &folder);

// The transfer of one file by FTP or FTPS, given the normalised folder.
void curl(const QString &file, const QString &folder, const UploadConnection &connection,
          const std::optional<QString> &password);
// The transfer of every file by SFTP in one session, given the normalised folder.
void sftp(const QStringList &files, const QString &folder, const UploadConnection &connection,
          const std::optional<QString> &password);

// Called with each tool and its arguments just before it starts, so tests can see that
// no secret is ever among them. Not for the program's own use.
void setLaunchObserver(std::function<void(const QString &tool, const QStringList &arguments)> observer);

} // namespace Uploader
