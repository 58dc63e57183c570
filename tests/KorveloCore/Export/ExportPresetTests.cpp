/*
 * Checks the built-in export presets, the reading of the user's own presets from the settings
 * store, and what saving does to stored entries that cannot be read. The built-in ones depend on
 * the saved social sizes, so the store matters to them too. The user's presets are kept as a list
 * of byte arrays, each the JSON of a name and a job, and the helpers build both the stored and the
 * expected form. Reading skips an entry it does not understand, while saving must carry it along.
 */
#include "KorveloCore/Export/ExportPreset.h"

#include "KorveloCore/Export/SocialSize.h"
#include "Platform/Settings/Defaults.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The social sizes are cleared together with the presets because builtIn() picks its Instagram
// sizes from them.
struct CleanPresetSettings
{
    CleanPresetSettings() { clear(); }
    ~CleanPresetSettings() { clear(); }
    static void clear()
    {
        Defaults::standard().remove(ExportPreset::defaultsKey);
        Defaults::standard().remove(SocialSize::defaultsKey);
    }
};

// The default "JPEG" has to match the default job's subfolder, since tests compare these presets
// with ones decoded from an unchanged ExportJob.
ExportPreset named(const QString &name, const QString &subfolder = "JPEG")
{
    ExportPreset preset{name, ExportJob()};
    preset.job.subfolder = subfolder;
    return preset;
}

// One entry as it lies in the stored list. It takes the job as a plain JSON object, so a test can
// pass one that does not decode.
QByteArray item(const QString &name, const QJsonObject &job)
{
    return QJsonDocument(QJsonObject{{"name", name}, {"job", job}}).toJson();
}

// The name must be in the list, as the search result is used directly. The returned reference is
// good as long as the list lives.
const ExportPreset &builtIn(const QList<ExportPreset> &presets, const QString &name)
{
    return *std::find_if(presets.begin(), presets.end(), [&](const ExportPreset &p) { return p.name == name; });
}

} // namespace

TEST(ExportPreset, BuiltInPresetsInTheirOrder)
{
    CleanPresetSettings clean;
    const QList<ExportPreset> presets = ExportPreset::builtIn();
    QStringList names;
    for (const ExportPreset &preset : presets)
        names << preset.name;
    // The checks below pick presets by index, so a change in this order moves them as well.
    EXPECT_EQ(names, QStringList({"Full-size JPEG", "Web & social", "Client preview, watermarked", "Email",
                                  "Instagram Feed", "Instagram Story", "Print lab TIFF"}));
    EXPECT_EQ(presets[0].job, ExportJob());

    const ExportJob &preview = presets[2].job;
    EXPECT_TRUE(preview.watermarkOn);
    EXPECT_EQ(preview.watermark, Watermark());
    EXPECT_EQ(preview.subfolder, "Preview");
    EXPECT_EQ(preview.settings.fitBox, 1600);
    EXPECT_EQ(preview.settings.scaling, ExportSettings::Scaling::Fit);
    EXPECT_TRUE(preview.settings.removeLocation);

    const ExportJob &email = presets[3].job;
    EXPECT_EQ(email.settings.quality, 0.75);
    // The sharpening is optional, so reading its amount also relies on the preset having one.
    EXPECT_EQ(email.settings.sharpening->amount, ExportSettings::Sharpening::Amount::Low);
    EXPECT_EQ(email.settings.metadata, ExportSettings::MetadataSet::CopyrightOnly);

    const ExportJob &print = presets[6].job;
    EXPECT_EQ(print.settings.format, ExportSettings::Format::Tiff);
    EXPECT_EQ(print.settings.scaling, ExportSettings::Scaling::None);
    EXPECT_EQ(print.settings.metadata, ExportSettings::MetadataSet::All);
    EXPECT_EQ(print.settings.sharpening->media, ExportSettings::Sharpening::Media::Glossy);
    EXPECT_FALSE(print.settings.removeLocation);
}

TEST(ExportPreset, SocialPresetsPickTheirSizeFromTheSavedSizes)
{
    CleanPresetSettings clean;
    const SocialSize square{"Square", 1080, 1080}, feed{"Feed", 1080, 1350}, story{"Story", 1080, 1920},
        wide{"Wide", 1920, 1080};
    struct Row
    {
        const char *name;
        QList<SocialSize> saved;
        QString feedName, storyName;
    };
    // Feed is for an upright size near to square: 1080 by 1350 has a ratio of 0.8 and is taken,
    // while Story at 1080 by 1920, about 0.56, is too narrow. In the last row the feed preset
    // therefore falls back to the first saved size, Wide. With squares alone, feed takes the first
    // and story the last.
    const Row rows[] = {
        {"the standard sizes", {}, "Instagram Feed 4:5", "Instagram Story / Reels 9:16"},
        {"a square is not narrower than tall", {square, feed, story}, "Feed", "Story"},
        {"only squares: the first and the last", {square, SocialSize{"Square 2", 500, 500}}, "Square", "Square 2"},
        {"no portrait close to square", {wide, story}, "Wide", "Story"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // An empty list in the row means that nothing is stored, which makes the standard sizes
        // apply, so the key is removed instead of saving an empty list.
        if (row.saved.isEmpty())
            Defaults::standard().remove(SocialSize::defaultsKey);
        else
            SocialSize::setSaved(row.saved);
        const QList<ExportPreset> presets = ExportPreset::builtIn();
        EXPECT_EQ(builtIn(presets, "Instagram Feed").job.settings.social->name, row.feedName);
        EXPECT_EQ(builtIn(presets, "Instagram Story").job.settings.social->name, row.storyName);
        EXPECT_EQ(builtIn(presets, "Instagram Story").job.settings.scaling, ExportSettings::Scaling::Social);
    }
}

TEST(ExportPreset, StoredPresetsReadOneByOne)
{
    CleanPresetSettings clean;
    Defaults &settings = Defaults::standard();
    ExportJob captionless = ExportJob();
    QJsonObject olderJob = captionless.toJson();
    olderJob.remove("galleryCaption");
    struct Row
    {
        const char *name;
        QVariant stored;
        QList<ExportPreset> expected;
    };
    // Damage counts at two levels. An entry whose job does not decode is skipped and its
    // neighbours stay, but an item of another type, such as the text "B" among byte arrays, makes
    // the whole list read as empty, even the good "A". The byte array "[]" is JSON text and not a
    // stored list, so it gives nothing either.
    const Row rows[] = {
        {"nothing stored", QVariant(), {}},
        {"an older job lacking a key takes its default", QVariantList{item("Old", olderJob)}, {named("Old")}},
        {"a job of an unknown kind is left out, its neighbours read",
         QVariantList{item("A", ExportJob().toJson()), item("New", QJsonObject{{"kind", "Slideshow"}}),
                      item("B", ExportJob().toJson())},
         {named("A"), named("B")}},
        {"same names both read", QVariantList{item("A", ExportJob().toJson()), item("A", ExportJob().toJson())},
         {named("A"), named("A")}},
        {"a name that is no text", QVariantList{QJsonDocument(QJsonObject{{"name", 1}, {"job", QJsonObject()}}).toJson()},
         {}},
        {"a text among the data items", QVariantList{item("A", ExportJob().toJson()), "B"}, {}},
        {"not a list", QByteArray("[]"), {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        settings.setValue(ExportPreset::defaultsKey, row.stored);
        EXPECT_EQ(ExportPreset::mine(), row.expected);
    }
}

TEST(ExportPreset, SavingKeepsStoredPresetsThatDoNotRead)
{
    CleanPresetSettings clean;
    Defaults &settings = Defaults::standard();
    const QByteArray newer = item("From a newer version", QJsonObject{{"kind", "Slideshow"}});
    settings.setValue(ExportPreset::defaultsKey, QVariantList{item("A", ExportJob().toJson()), newer});

    QList<ExportPreset> presets = ExportPreset::mine();
    // The unreadable entry is missing from what mine() returns, so a caller cannot pass it back.
    // setMine() has to take it from the store itself.
    ASSERT_EQ(presets, QList<ExportPreset>{named("A")});
    presets.append(named("B", "Web"));
    ExportPreset::setMine(presets);
    EXPECT_EQ(ExportPreset::mine(), presets);
    EXPECT_TRUE(settings.arrayValue(ExportPreset::defaultsKey)->contains(newer));

    // An empty list removes A and B and leaves the unreadable entry as the sole one.
    ExportPreset::setMine({});
    EXPECT_EQ(settings.arrayValue(ExportPreset::defaultsKey), QVariantList{newer}) << "deleting keeps it too";
}

TEST(ExportPreset, AStoredListOfTheWrongShapeIsKeptAsideBeforeItIsReplaced)
{
    CleanPresetSettings clean;
    Defaults &settings = Defaults::standard();
    // The text "B" spoils the list as a whole, so there are no single entries to carry over and
    // the list is copied under another key instead.
    const QVariantList damaged{item("A", ExportJob().toJson()), "B"};
    settings.setValue(ExportPreset::defaultsKey, damaged);
    // Records the order of the writes. The copy must come first, so that the old list is still
    // stored somewhere when its own key is overwritten.
    QStringList changedKeys;
    const QMetaObject::Connection watch =
        QObject::connect(&settings, &Defaults::changed, [&](const QString &key) { changedKeys << key; });
    ExportPreset::setMine({named("C")});
    // The settings object outlives this test, and the connected function writes to a local list,
    // so it must be disconnected before that list is gone.
    QObject::disconnect(watch);

    EXPECT_EQ(ExportPreset::mine(), QList<ExportPreset>{named("C")});
    ASSERT_EQ(changedKeys.size(), 2);
    EXPECT_TRUE(changedKeys[0].startsWith("exportPresets.damaged-"));
    EXPECT_EQ(settings.arrayValue(changedKeys[0]), damaged);
    // The copy's key ends in a part that is not known beforehand, so CleanPresetSettings cannot
    // clear it.
    settings.remove(changedKeys[0]);
}
