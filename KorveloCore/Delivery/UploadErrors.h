#pragma once

#include <QString>

// What curl or sftp said when an upload failed, as a sentence for the photographer: a
// wrong password, a server that is down or can't be found, one that stopped answering,
// a full disk or a folder the account may not write to. Text it doesn't know is given as
// the tool said it, without curl's prefix.
namespace UploadErrors {

QString plain(const QString &said, const QString &server);

} // namespace UploadErrors
