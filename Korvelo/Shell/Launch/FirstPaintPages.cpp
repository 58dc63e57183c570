#include "Korvelo/Shell/Launch/FirstPaintPages.h"

#include "Korvelo/Shell/Launch/FirstFrame.h"
#include "Platform/Process/PagesAhead.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include <memory>

namespace FirstPaintPages {

void prepare(QWidget &window)
{
    // Creates the native window, and with it the store.
    (void)window.winId();
    QBackingStore *store = window.backingStore();
    if (!store)
        return;
    // The size the first paint asks for: the store is not made again for it.
    store->resize(window.size());
    QPaintDevice *device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    // The bytes are only mapped, never written: the image stays unshared.
    const auto *image = static_cast<const QImage *>(device);
    auto pages = std::make_shared<PagesAhead>(const_cast<uchar *>(image->constBits()),
                                              std::size_t(image->sizeInBytes()), 0);
    // Kept until the first frame, whose paint has written every page by then.
    FirstFrame::then(&window, [pages] {});
}

} // namespace FirstPaintPages
