// GIO's headers use "signals" as a name, which Qt defines as a keyword.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "Platform/DesktopApps.h"

#include <QFile>
#include <QMimeDatabase>
#include <QUrl>

#include <memory>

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

} // namespace

QList<DesktopApps::App> DesktopApps::forFile(const QString &path)
{
    const QByteArray type = QMimeDatabase().mimeTypeForFile(path).name().toUtf8();
    QList<App> apps;
    GList *all = g_app_info_get_all_for_type(type.constData());
    for (GList *item = all; item; item = item->next)
        if (const std::optional<App> app = describe(G_APP_INFO(item->data)))
            apps.append(*app);
    g_list_free_full(all, g_object_unref);
    return apps;
}

std::optional<DesktopApps::App> DesktopApps::fromEntry(const QString &entryPath)
{
    const Owned<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(QFile::encodeName(entryPath).constData()));
    return info ? describe(G_APP_INFO(info.get())) : std::nullopt;
}

bool DesktopApps::launch(const QString &entryPath, const QStringList &files)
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

bool DesktopApps::openWithDefault(const QString &file)
{
    GError *error = nullptr;
    const bool opened =
        g_app_info_launch_default_for_uri(QUrl::fromLocalFile(file).toEncoded().constData(), nullptr, &error);
    if (!opened)
        logFailure("open", file, error);
    return opened;
}
