/*
 * Turns the export settings into a JSON object and back, so they can be saved and loaded again.
 * Choices travel as the texts that the text overloads give, and the reader finds each enumerator
 * again through those same texts, so changing a text orphans the settings saved with it. Reading
 * starts from a default-constructed value and replaces one field at a time, so a bad field costs
 * only itself. Keys from older settings are still understood but no longer written.
 */
#include "KorveloCore/Export/ExportSettings.h"

#include "KorveloCore/Export/JsonFields.h"

namespace {

// Both halves must be readable: a known "media" beside an unknown "amount" gives no sharpening at
// all, rather than a mix of stored and default values.
std::optional<ExportSettings::Sharpening> sharpeningFrom(const QJsonValue &value)
{
    using namespace JsonFields;
    using Sharpening = ExportSettings::Sharpening;
    // A value that isn't an object converts to an empty one, so the lookups below are harmless and
    // the isObject test can wait until after them.
    const QJsonObject object = value.toObject();
    const auto media = choice<Sharpening::Media>(object.value(QStringLiteral("media")), 3, &ExportSettings::text);
    const auto amount = choice<Sharpening::Amount>(object.value(QStringLiteral("amount")), 3, &ExportSettings::text);
    if (!value.isObject() || !media || !amount)
        return std::nullopt;
    return Sharpening{*media, *amount};
}

} // namespace

QJsonObject ExportSettings::toJson() const
{
    QJsonObject object{
        {QStringLiteral("format"), text(format)},
        {QStringLiteral("quality"), quality},
        {QStringLiteral("applyCrop"), applyCrop},
        {QStringLiteral("scaling"), text(scaling)},
        {QStringLiteral("fitBox"), fitBox},
        {QStringLiteral("shortEdge"), shortEdge},
        {QStringLiteral("percent"), percent},
        {QStringLiteral("customWidth"), customWidth},
        {QStringLiteral("customHeight"), customHeight},
        {QStringLiteral("megapixels"), megapixels},
        {QStringLiteral("dontEnlarge"), dontEnlarge},
        {QStringLiteral("resolution"), resolution},
        {QStringLiteral("colorSpace"), text(colorSpace)},
        {QStringLiteral("metadata"), text(metadata)},
        {QStringLiteral("removeLocation"), removeLocation},
        {QStringLiteral("rawSource"), text(rawSource)},
        {QStringLiteral("preferJPEGOfPair"), preferJPEGOfPair},
        {QStringLiteral("contentCredentials"), contentCredentials},
    };
    // Optional settings are written only when set. A missing key reads back as unset, so absence
    // survives the round trip without a null.
    if (limitMB)
        object.insert(QStringLiteral("limitMB"), *limitMB);
    if (sharpening)
        object.insert(QStringLiteral("sharpening"),
                      QJsonObject{{QStringLiteral("media"), text(sharpening->media)},
                                  {QStringLiteral("amount"), text(sharpening->amount)}});
    if (watermark)
        object.insert(QStringLiteral("watermark"), watermark->toJson());
    if (social)
        object.insert(QStringLiteral("social"), social->toJson());
    return object;
}

ExportSettings ExportSettings::fromJson(const QJsonObject &object)
{
    using namespace JsonFields;
    // A missing key gives an undefined value rather than an error, which lets every line below
    // treat missing and unreadable alike.
    const auto key = [&](const char *name) { return object.value(QLatin1String(name)); };
    ExportSettings settings;
    // The fallback is the field's own initial value, so the defaults are kept in one place, the
    // header. The number given to choice equals the count of enumerators in the type, here 4, and
    // has to stay in step with it.
    settings.format = choice<Format>(key("format"), 4, &text).value_or(settings.format);
    settings.quality = number(key("quality")).value_or(settings.quality);
    // No fallback here: a missing or unreadable limit means no limit.
    settings.limitMB = number(key("limitMB"));
    settings.applyCrop = boolean(key("applyCrop")).value_or(settings.applyCrop);
    settings.scaling = choice<Scaling>(key("scaling"), 7, &text).value_or(settings.scaling);
    settings.fitBox = whole(key("fitBox")).value_or(settings.fitBox);
    settings.shortEdge = whole(key("shortEdge")).value_or(settings.shortEdge);
    settings.percent = number(key("percent")).value_or(settings.percent);
    settings.customWidth = whole(key("customWidth")).value_or(settings.customWidth);
    settings.customHeight = whole(key("customHeight")).value_or(settings.customHeight);
    settings.megapixels = number(key("megapixels")).value_or(settings.megapixels);
    settings.social = key("social").isObject() ? SocialSize::fromJson(key("social").toObject()) : std::nullopt;
    settings.dontEnlarge = boolean(key("dontEnlarge")).value_or(settings.dontEnlarge);
    settings.resolution = number(key("resolution")).value_or(settings.resolution);

    // Only an explicit false selects Original. With the key missing the optional is empty, which
    // doesn't equal false, so sRGB is chosen. {"convertToSRGB": false} alone gives Original, while
    // a readable "colorSpace" beside it wins.
    const ColorSpace olderSpace = boolean(key("convertToSRGB")) == false ? ColorSpace::Original : ColorSpace::SRGB;
    settings.colorSpace = choice<ColorSpace>(key("colorSpace"), 4, &text).value_or(olderSpace);

    // A "sharpening" key, even null, is the newer form and silences the older "sharpen".
    if (object.contains(QStringLiteral("sharpening")))
        settings.sharpening = sharpeningFrom(key("sharpening"));
    else if (boolean(key("sharpen")) == true)
        settings.sharpening = Sharpening{};

    // Same pattern as the colour space: an explicit false in the older key means everything except
    // camera data, and a missing one means All.
    const MetadataSet olderSet = boolean(key("preserveEXIF")) == false ? MetadataSet::AllExceptCamera : MetadataSet::All;
    settings.metadata = choice<MetadataSet>(key("metadata"), 5, &text).value_or(olderSet);
    settings.removeLocation = boolean(key("removeLocation")).value_or(settings.removeLocation);
    settings.rawSource = choice<RawSource>(key("rawSource"), 2, &text).value_or(settings.rawSource);
    settings.preferJPEGOfPair = boolean(key("preferJPEGOfPair")).value_or(settings.preferJPEGOfPair);
    settings.watermark = key("watermark").isObject() ? Watermark::fromJson(key("watermark").toObject()) : std::nullopt;
    settings.contentCredentials = boolean(key("contentCredentials")).value_or(settings.contentCredentials);
    return settings;
}
