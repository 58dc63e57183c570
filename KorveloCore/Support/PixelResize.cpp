/*
 * Forwards a resize to a function of the imaging module, looked up once; a failed look-up gives
 * false.
 */
#include "KorveloCore/Support/PixelResize.h"

#include "Platform/Process/LazyModule.h"

bool PixelResize::into(const QImage &from, QImage &to, Kernel kernel)
{
    static const auto resize = LazyModule::function<bool(const QImage &, QImage &, Kernel)>("korvelo-imaging", "korveloResizeInto");
    return resize && resize(from, to, kernel);
}
