#pragma once

#include <QString>

// The desktop's list of recently used documents ("recently-used.xbel" in the user's data
// folder, the freedesktop bookmark file that file choosers and launchers read), kept
// through GLib's bookmark-file code so its format and locking stay the desktop's own.
//
// Thread: any; each call reads and rewrites the file.
namespace RecentDocuments {

// Notes `path` (a file or folder) as used now by this program. A file that cannot be read
// or written is logged and left as it was: a recent-documents entry is never worth an error.
void add(const QString &path);

// The file the list lives in.
QString file();

} // namespace RecentDocuments
