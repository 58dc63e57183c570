/*
 * Provides the built-in export presets and keeps the user's own in the settings. Built-in ones are
 * assembled from small helpers that each fill in part of an ExportSettings. The user's are stored
 * as a list of JSON data items; storedItems() reads the raw list and presetFrom() decides whether
 * an item can be used. mine() skips items that fail that test, while setMine() writes them back,
 * so both must go on using the same test.
 */
#include "KorveloCore/Export/ExportPreset.h"

#include "Platform/Settings/Defaults.h"

#include <QJsonDocument>

namespace {

// The stored items, when every one is a data item.
std::optional<QList<QByteArray>> storedItems()
{
    // None means either that nothing is stored or that the list holds something other than data;
    // setMine() treats the two alike.
    const std::optional<QVariantList> stored = Defaults::standard().arrayValue(ExportPreset::defaultsKey);
    if (!stored)
        return std::nullopt;
    QList<QByteArray> items;
    for (const QVariant &item : *stored) {
        if (item.typeId() != QMetaType::QByteArray)
            return std::nullopt;
        items.append(item.toByteArray());
    }
    return items;
}

std::optional<ExportPreset> presetFrom(const QByteArray &item)
{
    // Broken JSON gives an empty object, which then fails the check for a name.
    const QJsonObject object = QJsonDocument::fromJson(item).object();
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue job = object.value(QStringLiteral("job"));
    if (!name.isString() || !job.isObject())
        return std::nullopt;
    // Goes through decode(), which takes bytes, so that a job lacking newer keys gets their
    // defaults instead of being refused.
    const std::optional<ExportJob> read = ExportJob::decode(QJsonDocument(job.toObject()).toJson(QJsonDocument::Compact));
    return read ? std::optional(ExportPreset{name.toString(), *read}) : std::nullopt;
}

// Rule for a feed: the first portrait size close to square, such as 1080 × 1350.
std::optional<SocialSize> feedSize(const QList<SocialSize> &sizes)
{
    // 1080 × 1350 has a ratio of 0.8 and passes. The width test keeps out square and landscape
    // sizes, whose ratio is above 0.7 too.
    for (const SocialSize &size : sizes)
        if (size.width < size.height && size.ratio() > 0.7)
            return size;
    return sizes.isEmpty() ? std::nullopt : std::optional(sizes.first());
}

// Rule for a story: the first tall size, such as 1080 × 1920.
std::optional<SocialSize> storySize(const QList<SocialSize> &sizes)
{
    // 1080 × 1920 has a ratio of about 0.56 and passes. Without a tall size the last saved one is
    // used, where feedSize() falls back to the first.
    for (const SocialSize &size : sizes)
        if (size.ratio() < 0.7)
            return size;
    return sizes.isEmpty() ? std::nullopt : std::optional(sizes.last());
}

// Sets only the subfolder and picture settings; location, renaming and the rest stay as in a
// default job.
ExportPreset preset(const char *name, const char *subfolder, const ExportSettings &settings)
{
    ExportJob job;
    job.subfolder = QString::fromUtf8(subfolder);
    job.settings = settings;
    return {QString::fromUtf8(name), job};
}

ExportSettings forScreen(double quality, ExportSettings::Scaling scaling, ExportSettings::Sharpening::Amount amount,
                         ExportSettings::MetadataSet metadata)
{
    ExportSettings settings;
    settings.quality = quality;
    settings.scaling = scaling;
    settings.resolution = 72;
    settings.sharpening = ExportSettings::Sharpening{ExportSettings::Sharpening::Media::Screen, amount};
    settings.metadata = metadata;
    settings.removeLocation = true;
    return settings;
}

// Takes the settings by value, so that one base such as `web` can serve several presets with
// different boxes. The box counts only with Scaling::Fit.
ExportSettings fitting(qint64 box, ExportSettings settings)
{
    settings.fitBox = box;
    return settings;
}

ExportSettings social(std::optional<SocialSize> size, ExportSettings settings)
{
    settings.social = size;
    return settings;
}

} // namespace

QJsonObject ExportPreset::toJson() const
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("job"), job.toJson()}};
}

QList<ExportPreset> ExportPreset::builtIn()
{
    using Scaling = ExportSettings::Scaling;
    using Amount = ExportSettings::Sharpening::Amount;
    using Set = ExportSettings::MetadataSet;
    // May be empty; the Instagram presets then have no social size and export at full size.
    const QList<SocialSize> sizes = SocialSize::saved();
    const ExportSettings web = forScreen(0.8, Scaling::Fit, Amount::Standard, Set::CopyrightAndContact);
    const ExportSettings instagram = forScreen(0.9, Scaling::Social, Amount::Standard, Set::CopyrightAndContact);
    ExportSettings print;
    print.format = ExportSettings::Format::Tiff;
    print.resolution = 300;
    print.sharpening = ExportSettings::Sharpening{ExportSettings::Sharpening::Media::Glossy, Amount::Standard};

    ExportPreset preview = preset("Client preview, watermarked", "Preview", fitting(1600, web));
    // The watermark itself is the default job's; only the switch differs.
    preview.job.watermarkOn = true;
    return {
        preset("Full-size JPEG", "JPEG", ExportSettings()),
        preset("Web & social", "Web", fitting(2048, web)),
        preview,
        preset("Email", "Email", fitting(1200, forScreen(0.75, Scaling::Fit, Amount::Low, Set::CopyrightOnly))),
        preset("Instagram Feed", "Instagram", social(feedSize(sizes), instagram)),
        preset("Instagram Story", "Instagram", social(storySize(sizes), instagram)),
        preset("Print lab TIFF", "Print", print),
    };
}

QList<ExportPreset> ExportPreset::mine()
{
    QList<ExportPreset> presets;
    for (const QByteArray &item : storedItems().value_or(QList<QByteArray>()))
        if (const std::optional<ExportPreset> read = presetFrom(item))
            presets.append(*read);
    return presets;
}

void ExportPreset::setMine(const QList<ExportPreset> &presets)
{
    Defaults &settings = Defaults::standard();
    // Read before anything is written, since both the copy kept aside and the unreadable items
    // come from the old value.
    const std::optional<QList<QByteArray>> stored = storedItems();
    if (!stored)
        settings.keepAside(defaultsKey);
    QVariantList items;
    for (const ExportPreset &preset : presets)
        items.append(QJsonDocument(preset.toJson()).toJson(QJsonDocument::Compact));
    // With A, X and B stored, X unreadable, and A, B and C passed in, the new list is A, B, C, X.
    // A readable item missing from `presets` is dropped, which is how a preset is deleted.
    for (const QByteArray &item : stored.value_or(QList<QByteArray>()))
        if (!presetFrom(item))
            items.append(item);
    settings.setValue(defaultsKey, items);
}
