#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The commands sftp reads with "-b", and what it answered. An upload takes two batches:
// one sends each file under a temporary name and lists it, so its size on the server can
// be checked; the next gives the files that arrived whole their names and removes the rest.
//
// The folder (normalised) comes from a template filled with caption text and the local
// file names from photos, and sftp's batch parser gives meaning to quotes, backslashes
// and line breaks: a line feed would start a command of anyone's choosing, "!" one run by
// a local shell. So a path holding a control character is refused with Uploader::Failure
// naming it, and every other character is escaped so sftp takes it literally.
namespace SftpBatch {

// A local file and the temporary name it travels under.
struct Part
{
    QString file;
    QString name;
};

// Makes each folder of the remote path (a failing "-mkdir" goes on, since the folder may
// exist), changes into it, then puts every file under its temporary name and lists it.
QString sending(const QString &folder, const QList<Part> &parts);
// Changes into the folder, removes the `dropped` temporaries (a failing "-rm" goes on: a
// file that never started isn't there) and renames each of `placed` to its file's name.
QString placing(const QString &folder, const QList<Part> &placed, const QStringList &dropped);

// The sizes in the long listings of `sending`'s output, by temporary name. Temporary names
// hold no blanks, so a listing's line ends in the name after its size and date.
QHash<QString, qint64> listedSizes(const QByteArray &output);

} // namespace SftpBatch
