/*
 * Turns the stored preview into a cell's picture, giving a null image whenever the preview can't
 * serve.
 */
#include "KorveloCore/Photos/CR3Preview.h"

#include "KorveloCore/Imaging/ImageDecoders.h"
#include "KorveloCore/Imaging/Orientation.h"

#include <algorithm>

namespace CR3Preview {

QImage picture(const QString &path, int maxPixel, std::optional<int> display)
{
    if (maxPixel > size)
        return {};
    const auto found = read(path);
    if (!found)
        return {};
    const QImage decoded = ImageDecoders::jpeg(found->jpeg, maxPixel, ImageDecoders::Fit::Near);
    // A cell of 1000 needs a long side of at least 900, so a small preview isn't stretched
    // visibly.
    if (decoded.isNull() || std::max(decoded.width(), decoded.height()) < maxPixel * 9 / 10)
        return {};
    return Orientation::fromExif(display.value_or(found->orientation)).apply(decoded);
}

} // namespace CR3Preview
