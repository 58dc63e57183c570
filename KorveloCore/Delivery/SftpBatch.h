#pragma once

#include <QString>
#include <QStringList>

// The commands sftp reads with "-b": make each folder of the remote path (a failing
// "-mkdir" goes on, since the folder may exist), change into it and put every file.
namespace SftpBatch {

// The batch for `folder` (normalised) and the local `files`. Both come from outside
// (the folder from a template filled with caption text, names from photos), and sftp's
// batch parser gives meaning to quotes, backslashes and line breaks: a line feed would
// start a command of anyone's choosing, "!" one run by a local shell. So a path holding
// a control character is refused with Uploader::Failure naming it, and every other
// character is escaped so sftp takes it literally.
QString text(const QString &folder, const QStringList &files);

} // namespace SftpBatch
