#include "Platform/DesktopApps.h"

#include <QFile>
#include <QSet>

// GIO names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace DesktopApps {

namespace {

std::optional<App> appOf(GAppInfo *info)
{
    if (!G_IS_DESKTOP_APP_INFO(info))
        return std::nullopt;
    const char *file = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info));
    if (!file)
        return std::nullopt;
    return App{QString::fromUtf8(g_app_info_get_display_name(info)), QFile::decodeName(file)};
}

} // namespace

QList<App> forTypes(const QStringList &mimeTypes)
{
    QList<App> apps;
    QSet<QString> seen;
    for (const QString &type : mimeTypes) {
        GList *infos = g_app_info_get_all_for_type(type.toUtf8().constData());
        for (GList *item = infos; item; item = item->next) {
            GAppInfo *info = G_APP_INFO(item->data);
            // Entries kept out of the menus (NoDisplay, another desktop's) are no editors to offer.
            const std::optional<App> app = g_app_info_should_show(info) ? appOf(info) : std::nullopt;
            if (app && !seen.contains(app->path)) {
                seen.insert(app->path);
                apps.append(*app);
            }
        }
        g_list_free_full(infos, g_object_unref);
    }
    return apps;
}

std::optional<App> fromFile(const QString &path)
{
    GDesktopAppInfo *info = g_desktop_app_info_new_from_filename(QFile::encodeName(path).constData());
    if (!info)
        return std::nullopt;
    std::optional<App> app = appOf(G_APP_INFO(info));
    g_object_unref(info);
    return app;
}

} // namespace DesktopApps
