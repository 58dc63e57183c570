/*
 * Names the choices of the export settings and works out the size of the exported picture. scale()
 * turns the chosen scaling into one factor for both sides, so proportions are kept, and
 * outputSize() applies it and rounds to whole pixels. The size passed in is the picture's before
 * scaling.
 */
#include "KorveloCore/Export/ExportSettings.h"

#include <cmath>

namespace {

// The factor's floor: below it a picture would round to nothing.
constexpr double smallestScale = 0.001;

} // namespace

QString ExportSettings::text(Format format)
{
    switch (format) {
    case Format::Jpeg: return QStringLiteral("JPEG");
    case Format::Tiff: return QStringLiteral("TIFF");
    case Format::Heic: return QStringLiteral("HEIC");
    case Format::WebP: return QStringLiteral("WebP");
    }
    return {};
}

QString ExportSettings::text(Scaling scaling)
{
    switch (scaling) {
    case Scaling::None: return QStringLiteral("No scaling");
    case Scaling::Fit: return QStringLiteral("To fit box");
    case Scaling::ShortEdge: return QStringLiteral("Short edge");
    case Scaling::Custom: return QStringLiteral("To custom size");
    case Scaling::Megapixels: return QStringLiteral("Megapixels");
    case Scaling::Percent: return QStringLiteral("To percentage");
    case Scaling::Social: return QStringLiteral("Social size");
    }
    return {};
}

// Words the choices differently from text() in places: Fit is "Long edge" here, which is what
// scale() measures for it.
QString ExportSettings::label(Scaling scaling)
{
    switch (scaling) {
    case Scaling::None: return QStringLiteral("Full size");
    case Scaling::Fit: return QStringLiteral("Long edge");
    case Scaling::ShortEdge: return QStringLiteral("Short edge");
    case Scaling::Custom: return QStringLiteral("Width × height");
    case Scaling::Megapixels: return QStringLiteral("Megapixels");
    case Scaling::Percent: return QStringLiteral("Percentage");
    case Scaling::Social: return QStringLiteral("Social media size");
    }
    return {};
}

QString ExportSettings::text(ColorSpace space)
{
    switch (space) {
    case ColorSpace::SRGB: return QStringLiteral("sRGB (web, phones, labs)");
    case ColorSpace::DisplayP3: return QStringLiteral("Display P3");
    case ColorSpace::AdobeRGB: return QStringLiteral("Adobe RGB (1998)");
    case ColorSpace::Original: return QStringLiteral("Keep the photo's own");
    }
    return {};
}

QString ExportSettings::text(MetadataSet set)
{
    switch (set) {
    case MetadataSet::All: return QStringLiteral("All metadata");
    case MetadataSet::AllExceptCamera: return QStringLiteral("All except camera info");
    case MetadataSet::CopyrightAndContact: return QStringLiteral("Copyright and contact info only");
    case MetadataSet::CopyrightOnly: return QStringLiteral("Copyright only");
    case MetadataSet::None: return QStringLiteral("None");
    }
    return {};
}

QString ExportSettings::text(RawSource source)
{
    return source == RawSource::Embedded ? QStringLiteral("Use embedded preview") : QStringLiteral("Render the RAW");
}

QString ExportSettings::text(Sharpening::Media media)
{
    switch (media) {
    case Sharpening::Media::Screen: return QStringLiteral("Screen");
    case Sharpening::Media::Matte: return QStringLiteral("Matte paper");
    case Sharpening::Media::Glossy: return QStringLiteral("Glossy paper");
    }
    return {};
}

QString ExportSettings::text(Sharpening::Amount amount)
{
    switch (amount) {
    case Sharpening::Amount::Low: return QStringLiteral("Low");
    case Sharpening::Amount::Standard: return QStringLiteral("Standard");
    case Sharpening::Amount::High: return QStringLiteral("High");
    }
    return {};
}

// Switching on when sharpening is already on keeps its media and amount. Switching off discards
// them, so switching on again starts from the defaults.
void ExportSettings::setSharpen(bool on)
{
    if (!on)
        sharpening.reset();
    else if (!sharpening)
        sharpening = Sharpening{};
}

double ExportSettings::scale(const QSizeF &size) const
{
    const double w = size.width();
    const double h = size.height();
    // Written as negations so that NaN is caught along with zero and negative sides; this also
    // keeps the divisions below from dividing by zero.
    if (!(w > 0) || !(h > 0))
        return 1;
    double factor = 1;
    switch (scaling) {
    case Scaling::None: return 1;
    // A box of 2048 on 6000 × 4000 gives 2048 / 6000, about 0.341.
    case Scaling::Fit: factor = double(fitBox) / std::max(w, h); break;
    case Scaling::ShortEdge: factor = double(shortEdge) / std::min(w, h); break;
    // The smaller ratio makes the picture fit inside both limits: 1000 × 1000 on 6000 × 4000 takes
    // 1/6, not 1/4.
    case Scaling::Custom: factor = std::min(double(customWidth) / w, double(customHeight) / h); break;
    // The root is needed because the factor applies to both sides: 6 megapixels from 6000 × 4000
    // is the root of 6/24, or 0.5, giving 3000 × 2000.
    case Scaling::Megapixels: factor = std::sqrt(megapixels * 1'000'000 / (w * h)); break;
    case Scaling::Percent: factor = percent / 100; break;
    case Scaling::Social:
        if (!social)
            return 1;
        // Only the width is matched; the height follows the photo's proportions and may differ
        // from the social size's.
        factor = double(social->width) / w;
        break;
    }
    // Applies to percentages too, so 150 percent becomes 1. An infinite factor is also brought
    // down to 1 here and passes the check below; without dontEnlarge it ends at the floor.
    if (dontEnlarge && factor > 1)
        factor = 1;
    // A negative megapixel count gives NaN and an endless percentage infinity; both
    // would pass the floor below and reach the renderer as a size.
    if (!std::isfinite(factor) || factor <= smallestScale)
        return smallestScale;
    return factor;
}

QSizeF ExportSettings::outputSize(const QSizeF &size) const
{
    const double factor = scale(size);
    // Each side is rounded on its own: 6000 × 4000 fitted to 2048 gives 2048 × 1365, from 1365.33.
    // The proportions can therefore shift by a fraction of a pixel.
    return {std::round(size.width() * factor), std::round(size.height() * factor)};
}
