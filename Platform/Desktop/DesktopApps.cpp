#include "Platform/Desktop/DesktopApps.h"

#include "Platform/Process/LazyModule.h"

#include <QFileInfo>

// GIO answers in the desktop-apps module, loaded on the first question; without it there
// is no application to offer, and starting one fails (the loader says why in the log).
namespace DesktopApps {

namespace {

template<typename Function> Function *entry(const char *name)
{
    return LazyModule::function<Function>("korvelo-desktop-apps", name);
}

// What would have opened `address`, as the user knows it.
QString openerOf(const QUrl &address)
{
    if (address.scheme() == QLatin1String("mailto"))
        return QStringLiteral("mail program");
    if (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https"))
        return QStringLiteral("web browser");
    if (address.isLocalFile() && QFileInfo(address.toLocalFile()).isDir())
        return QStringLiteral("file manager");
    return QStringLiteral("application");
}

// The address as the user would give it elsewhere: a mail's recipient, a file's path.
QString shownAddress(const QUrl &address)
{
    if (address.scheme() == QLatin1String("mailto"))
        return address.path();
    if (address.isLocalFile())
        return address.toLocalFile();
    return address.toDisplayString();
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

bool openWithDefault(const QUrl &address)
{
    static const auto opened = entry<bool(const QUrl &)>("korveloOpenWithDefault");
    return opened && opened(address);
}

std::optional<QString> open(const QUrl &address)
{
    if (openWithDefault(address))
        return std::nullopt;
    return QStringLiteral("No %1 on this desktop opened %2.").arg(openerOf(address), shownAddress(address));
}

} // namespace DesktopApps
