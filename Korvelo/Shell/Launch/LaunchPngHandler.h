#pragma once

#include <QImageIOHandler>

// Reads one PNG from its device with Qt's own PNG reader, named explicitly and with format
// detection off, so that no other image plug-in is asked or loaded (LaunchPngPlugin).
class LaunchPngHandler : public QImageIOHandler
{
public:
    // Whether `device` holds a PNG, judged from its signature without consuming it.
    static bool holdsPng(QIODevice *device);
    // True on the thread while a handler reads: the PNG reader it hands the device to must
    // be Qt's, not another handler.
    static bool reading();

    bool canRead() const override;
    bool read(QImage *image) override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;
};
