#pragma once

#include "KorveloCore/Export/SocialSize.h"
#include "KorveloCore/Export/Watermark.h"

#include <QJsonObject>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

// How photos leave the program: format and quality, size limit, crop, sizing rule, output
// resolution, colour space, sharpening, which metadata travel, location removal, where a
// RAW file's pixels come from, the watermark and Content Credentials. A plain value read
// by the renderer and the writer for every photo; any thread.
//
// The enumerations' texts are stored in JSON and shown in pickers, in declaration order.
struct ExportSettings
{
    enum class Format { Jpeg, Tiff, Heic, WebP };
    enum class Scaling { None, Fit, ShortEdge, Custom, Megapixels, Percent, Social };
    enum class ColorSpace { SRGB, DisplayP3, AdobeRGB, Original };
    enum class MetadataSet { All, AllExceptCamera, CopyrightAndContact, CopyrightOnly, None };
    enum class RawSource { Embedded, Render };

    struct Sharpening
    {
        enum class Media { Screen, Matte, Glossy };
        enum class Amount { Low, Standard, High };
        Media media = Media::Screen;
        Amount amount = Amount::Standard;
        friend bool operator==(const Sharpening &, const Sharpening &) = default;
    };

    Format format = Format::Jpeg;
    double quality = 0.92;
    std::optional<double> limitMB;
    bool applyCrop = true;
    Scaling scaling = Scaling::None;
    qint64 fitBox = 2048;
    qint64 shortEdge = 1365;
    double percent = 100;
    qint64 customWidth = 2048;
    qint64 customHeight = 1365;
    double megapixels = 12;
    std::optional<SocialSize> social;
    bool dontEnlarge = true;
    double resolution = 300;
    ColorSpace colorSpace = ColorSpace::SRGB;
    std::optional<Sharpening> sharpening;
    MetadataSet metadata = MetadataSet::All;
    bool removeLocation = false;
    RawSource rawSource = RawSource::Embedded;
    bool preferJPEGOfPair = true;
    std::optional<Watermark> watermark;
    bool contentCredentials = false;

    // The texts stored and shown for each choice.
    static QString text(Format format);
    static QString text(Scaling scaling);
    static QString label(Scaling scaling); // what the export window shows
    static QString text(ColorSpace space);
    static QString text(MetadataSet set);
    static QString text(RawSource source);
    static QString text(Sharpening::Media media);
    static QString text(Sharpening::Amount amount);

    // Older callers' switches: sRGB or the photo's own; sharpening or none.
    bool convertToSRGB() const { return colorSpace == ColorSpace::SRGB; }
    void setConvertToSRGB(bool on) { colorSpace = on ? ColorSpace::SRGB : ColorSpace::Original; }
    bool sharpen() const { return sharpening.has_value(); }
    void setSharpen(bool on);

    // The factor that brings a picture of `size` (after crop and orientation) to the
    // sizing rule, never below 0.001.
    double scale(const QSizeF &size) const;
    // `size` times that factor, rounded half away from zero.
    QSizeF outputSize(const QSizeF &size) const;

    QJsonObject toJson() const;
    // Forgiving field by field: every unreadable value takes its default (or the older
    // key's meaning), so settings saved by other versions still load.
    static ExportSettings fromJson(const QJsonObject &object);

    friend bool operator==(const ExportSettings &, const ExportSettings &) = default;
};
