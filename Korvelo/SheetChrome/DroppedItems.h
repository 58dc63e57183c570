#pragma once

#include <QStringList>

class QMimeData;

// What a drop on the contact sheet holds: the local files and folders named by its
// "text/uri-list", in order. Remote URLs (sftp:, trash:, ...) are not files here and are
// left out; an item that no longer exists counts as a file, since nothing says it was a
// folder.
namespace DroppedItems {

// The absolute, cleaned paths of the drop's local file URLs, in order; empty for a drop
// without URLs.
QStringList paths(const QMimeData *data);
// Whether `path` is a folder now (a vanished item is not).
bool isFolder(const QString &path);
// Each dropped folder itself and the folder holding each dropped file, in order, each once.
QStringList folders(const QMimeData *data);

} // namespace DroppedItems
