#include "Platform/DesktopApps.h"

#include "Platform/LazyModule.h"

// GIO answers in the desktop-apps module, loaded on the first question; without it there
// is no application to offer, and starting one fails (the loader says why in the log).
namespace DesktopApps {

namespace {

template<typename Function> Function *entry(const char *name)
{
    return LazyModule::function<Function>("korvelo-desktop-apps", name);
}

} // namespace

QList<App> forFile(const QString &path)
{
    static const auto found = entry<QList<App>(const QString &)>("korveloAppsForFile");
    return found ? found(path) : QList<App>();
}

QList<App> forTypes(const QStringList &mimeTypes)
{
    static const auto found = entry<QList<App>(const QStringList &)>("korveloAppsForTypes");
    return found ? found(mimeTypes) : QList<App>();
}

std::optional<App> fromEntry(const QString &entryPath)
{
    static const auto found = entry<std::optional<App>(const QString &)>("korveloAppFromEntry");
    return found ? found(entryPath) : std::nullopt;
}

bool launch(const QString &entryPath, const QStringList &files)
{
    static const auto started = entry<bool(const QString &, const QStringList &)>("korveloAppLaunch");
    return started && started(entryPath, files);
}

bool openWithDefault(const QString &file)
{
    static const auto opened = entry<bool(const QString &)>("korveloOpenWithDefault");
    return opened && opened(file);
}

} // namespace DesktopApps
