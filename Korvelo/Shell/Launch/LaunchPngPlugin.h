#pragma once

#include <QImageIOPlugin>

// Reads PNG files through Qt's own PNG reader until the main window's first frame.
//
// Qt 6.4 reads a PNG named without a format (a style's or an icon theme's icon, a resource)
// only after asking every installed image plug-in whether it reads "png", which no plug-in
// names: the first icon a launch paints loads all ten plug-ins and their libraries (TIFF,
// WebP, MNG, JPEG…), which nothing before the first frame needs. A plug-in that names "png"
// is asked first, so the round never starts. Once the window is on the screen this one
// declines and PNGs are read as Qt reads them without it.
//
// Main thread for install and retire; any thread for reading.
class LaunchPngPlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "LaunchPngPlugin.json")

public:
    // Registers the plug-in with Qt; reads go through it from then on.
    static void install();
    // From now on the plug-in declines every file.
    static void retire();

    Capabilities capabilities(QIODevice *device, const QByteArray &format) const override;
    QImageIOHandler *create(QIODevice *device, const QByteArray &format) const override;
};
