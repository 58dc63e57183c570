// DesktopApps' work through GIO, inside the desktop-apps module (LazyModule): GIO brings
// GModule, libffi, libmount, libblkid and SELinux's library with it, which no launch needs.

#include "Platform/Desktop/DesktopApps.h"

#include <QDirIterator>
#include <QFile>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <memory>

// GIO names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

struct Unref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using Owned = std::unique_ptr<T, Unref>;

void logFailure(const char *step, const QString &what, GError *error)
{
    qWarning("korvelo.apps: couldn't %s %s: %s", step, qUtf8Printable(what), error ? error->message : "");
    g_clear_error(&error);
}

std::optional<DesktopApps::App> describe(GAppInfo *info)
{
    if (!G_IS_DESKTOP_APP_INFO(info))
        return std::nullopt;
    const char *file = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info));
    if (!file)
        return std::nullopt;
    DesktopApps::App app{QFile::decodeName(file), QString::fromUtf8(g_app_info_get_name(info)), {}};
    if (GIcon *icon = g_app_info_get_icon(info)) {
        gchar *text = g_icon_to_string(icon);
        app.icon = QString::fromUtf8(text);
        g_free(text);
    }
    return app;
}

// Every desktop file of the data folders, by desktop id ("kde-okular.desktop" for
// kde/okular.desktop); an id found in an earlier folder hides the later ones, as the
// Desktop Entry Specification orders them ($XDG_DATA_HOME first).
QStringList desktopFiles()
{
    QStringList files;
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
QStringList mimeTypesOf(const QString &path)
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

} // namespace

extern "C" QList<DesktopApps::App> korveloAppsForFile(const QString &path)
{
    const QByteArray type = QMimeDatabase().mimeTypeForFile(path).name().toUtf8();
    QList<DesktopApps::App> apps;
    GList *all = g_app_info_get_all_for_type(type.constData());
    for (GList *item = all; item; item = item->next)
        if (const std::optional<DesktopApps::App> app = describe(G_APP_INFO(item->data)))
            apps.append(*app);
    g_list_free_full(all, g_object_unref);
    return apps;
}

extern "C" QList<DesktopApps::App> korveloAppsForTypes(const QStringList &wanted)
{
    QList<DesktopApps::App> apps;
    for (const QString &path : desktopFiles()) {
        const QStringList types = mimeTypesOf(path);
        if (std::none_of(types.cbegin(), types.cend(), [&wanted](const QString &type) { return wanted.contains(type); }))
            continue;
        // GIO refuses hidden entries and those whose program (TryExec, Exec) is not
        // installed; entries kept out of the menus (NoDisplay, another desktop's) are no
        // applications to offer either.
        const Owned<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(QFile::encodeName(path).constData()));
        if (info && g_app_info_should_show(G_APP_INFO(info.get())))
            if (const std::optional<DesktopApps::App> app = describe(G_APP_INFO(info.get())))
                apps.append(*app);
    }
    return apps;
}

extern "C" std::optional<DesktopApps::App> korveloAppFromEntry(const QString &entryPath)
{
    const Owned<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(QFile::encodeName(entryPath).constData()));
    return info ? describe(G_APP_INFO(info.get())) : std::nullopt;
}

extern "C" bool korveloAppLaunch(const QString &entryPath, const QStringList &files)
{
    const Owned<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(QFile::encodeName(entryPath).constData()));
    if (!info) {
        qWarning("korvelo.apps: no application in %s", qUtf8Printable(entryPath));
        return false;
    }
    GList *uris = nullptr;
    for (const QString &file : files)
        uris = g_list_append(uris, g_strdup(QUrl::fromLocalFile(file).toEncoded().constData()));
    GError *error = nullptr;
    const bool started = g_app_info_launch_uris(G_APP_INFO(info.get()), uris, nullptr, &error);
    g_list_free_full(uris, g_free);
    if (!started)
        logFailure("start", entryPath, error);
    return started;
}

extern "C" bool korveloOpenWithDefault(const QUrl &address)
{
    GError *error = nullptr;
    const bool opened = g_app_info_launch_default_for_uri(address.toEncoded().constData(), nullptr, &error);
    if (!opened)
        logFailure("open", address.toDisplayString(), error);
    return opened;
}
