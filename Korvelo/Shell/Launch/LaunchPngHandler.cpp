#include "Korvelo/Shell/Launch/LaunchPngHandler.h"

#include <QImageReader>
#include <QIODevice>

namespace {

thread_local bool handing = false;

// Qt's reader, on the handler's device, with the format named and nothing left to guess.
struct QtPngReader
{
    explicit QtPngReader(QIODevice *device)
        : reader(device, "png")
    {
        handing = true;
        reader.setAutoDetectImageFormat(false);
    }
    ~QtPngReader() { handing = false; }

    QImageReader reader;
};

} // namespace

bool LaunchPngHandler::holdsPng(QIODevice *device)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    return device && device->isReadable() && device->peek(signature.size()) == signature;
}

bool LaunchPngHandler::reading()
{
    return handing;
}

bool LaunchPngHandler::canRead() const
{
    if (!holdsPng(device()))
        return false;
    setFormat("png");
    return true;
}

bool LaunchPngHandler::read(QImage *image)
{
    QtPngReader png(device());
    return png.reader.read(image);
}

// The size before the image is read, which icon engines ask for; everything else the
// reader around this handler does itself (scaling, clipping, turning).
bool LaunchPngHandler::supportsOption(ImageOption option) const
{
    return option == Size;
}

QVariant LaunchPngHandler::option(ImageOption option) const
{
    if (option != Size)
        return {};
    const qint64 start = device()->pos();
    QtPngReader png(device());
    const QSize size = png.reader.size();
    device()->seek(start);
    return size;
}
