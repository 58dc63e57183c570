#include "Platform/DesktopApps.h"

#include <QDirIterator>
#include <QStringList>

#include <algorithm>
#include <QFile>
#include <QSet>
#include <QStandardPaths>

// GIO names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace DesktopApps {

namespace {

// Every desktop file of the data folders, by desktop id ("kde-okular.desktop" for
// kde/okular.desktop); an id found in an earlier folder hides the later ones, as the
// Desktop Entry Specification orders them ($XDG_DATA_HOME first).
QList<QString> desktopFiles()
{
    QList<QString> files;
    QSet<QString> ids;
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString folder = data + QStringLiteral("/applications/");
        QDirIterator found(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (found.hasNext()) {
            const QString path = found.next();
            const QString id = path.mid(folder.size()).replace(QLatin1Char('/'), QLatin1Char('-'));
            if (!ids.contains(id)) {
                ids.insert(id);
                files.append(path);
            }
        }
    }
    return files;
}

// The entry's MimeType list; empty when the file does not parse.
QStringList mimeTypes(const QString &path)
{
    QStringList types;
    GKeyFile *entry = g_key_file_new();
    if (g_key_file_load_from_file(entry, QFile::encodeName(path).constData(), G_KEY_FILE_NONE, nullptr)) {
        gchar **list = g_key_file_get_string_list(entry, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_MIME_TYPE,
                                                  nullptr, nullptr);
        for (gchar **type = list; type && *type; ++type)
            types.append(QString::fromUtf8(*type));
        g_strfreev(list);
    }
    g_key_file_free(entry);
    return types;
}

// GIO refuses hidden entries and those whose program (TryExec, Exec) is not installed.
std::optional<App> load(const QString &path, bool shownOnly)
{
    GDesktopAppInfo *info = g_desktop_app_info_new_from_filename(QFile::encodeName(path).constData());
    if (!info)
        return std::nullopt;
    std::optional<App> app;
    if (!shownOnly || g_app_info_should_show(G_APP_INFO(info)))
        app = App{QString::fromUtf8(g_app_info_get_display_name(G_APP_INFO(info))), path};
    g_object_unref(info);
    return app;
}

} // namespace

QList<App> forTypes(const QStringList &wanted)
{
    // The entries are read directly rather than through GIO's type lookup, which only
    // knows folders indexed by update-desktop-database (mimeinfo.cache).
    QList<App> apps;
    for (const QString &path : desktopFiles()) {
        const QStringList types = mimeTypes(path);
        const bool opens = std::any_of(types.cbegin(), types.cend(), [&wanted](const QString &type) { return wanted.contains(type); });
        if (!opens)
            continue;
        // Entries kept out of the menus (NoDisplay, another desktop's) are no editors to offer.
        if (const std::optional<App> app = load(path, true))
            apps.append(*app);
    }
    return apps;
}

std::optional<App> fromFile(const QString &path)
{
    return load(path, false);
}

} // namespace DesktopApps
