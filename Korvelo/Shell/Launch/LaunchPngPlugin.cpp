/*
 * Offers Qt a PNG reader that can be switched off while the program runs. Qt asks capabilities()
 * first, and create() then wraps the device in a LaunchPngHandler.
 */
#include "Korvelo/Shell/Launch/LaunchPngPlugin.h"

#include "Korvelo/Shell/Launch/LaunchPngHandler.h"

#include <QtPlugin>

#include <atomic>

// Defined by the plug-in's meta-object code, included below.
const QStaticPlugin qt_static_plugin_LaunchPngPlugin();

namespace {

std::atomic<bool> retired = false;

} // namespace

void LaunchPngPlugin::install()
{
    static const bool once = [] {
        qRegisterStaticPluginFunction(qt_static_plugin_LaunchPngPlugin());
        return true;
    }();
    Q_UNUSED(once);
}

void LaunchPngPlugin::retire()
{
    retired = true;
}

QImageIOPlugin::Capabilities LaunchPngPlugin::capabilities(QIODevice *device, const QByteArray &format) const
{
    // The handler's inner reader also asks for "png"; declining during that read keeps the request
    // from coming back here endlessly.
    if (retired || LaunchPngHandler::reading())
        return {};
    // A device is judged by its content alone, whatever format was named.
    if (device ? LaunchPngHandler::holdsPng(device) : format == "png")
        return CanRead;
    return {};
}

QImageIOHandler *LaunchPngPlugin::create(QIODevice *device, const QByteArray &format) const
{
    auto *handler = new LaunchPngHandler;
    handler->setDevice(device);
    handler->setFormat(format);
    return handler;
}

#include "moc_LaunchPngPlugin.cpp"
