/*
 * Adds one path to the desktop's recent-documents file by loading the whole list, updating one
 * entry in memory and writing the whole list back. A failing step is logged and ends the call, and
 * the list is written only in the last step.
 */
#include "Platform/Desktop/RecentDocuments.h"

#include <glib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

namespace {

struct BookmarksFree
{
    void operator()(GBookmarkFile *bookmarks) const { g_bookmark_file_free(bookmarks); }
};

// Takes over `error` and frees it, so callers must not use it afterwards.
void logFailure(const char *step, GError *error)
{
    qWarning("korvelo.recent: couldn't %s the recent documents: %s", step, error ? error->message : "");
    g_clear_error(&error);
}

} // namespace

QString RecentDocuments::file()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/recently-used.xbel");
}

void RecentDocuments::add(const QString &path)
{
    const QByteArray list = QFile::encodeName(file());
    QDir().mkpath(QFileInfo(file()).absolutePath());
    const std::unique_ptr<GBookmarkFile, BookmarksFree> bookmarks(g_bookmark_file_new());
    GError *error = nullptr;
    if (!g_bookmark_file_load_from_file(bookmarks.get(), list.constData(), &error)) {
        // A missing list is started afresh; a damaged one is left alone.
        if (!g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT))
            return logFailure("read", error);
        g_clear_error(&error);
    }
    gchar *uri = g_filename_to_uri(QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData(), nullptr, &error);
    if (!uri)
        return logFailure("name a file for", error);
    const bool folder = QFileInfo(path).isDir();
    g_bookmark_file_set_mime_type(bookmarks.get(), uri, folder ? "inode/directory" : "application/octet-stream");
    // Registering a program again for a listed URI raises its use count and renews its time. GLib
    // puts the URI in place of %u.
    g_bookmark_file_add_application(bookmarks.get(), uri, "Korvelo", "korvelo %u");
    g_free(uri);
    if (!g_bookmark_file_to_file(bookmarks.get(), list.constData(), &error))
        logFailure("write", error);
}
