/*
 * Checks how an export job is written as JSON and read back, and how the saved job is chosen from
 * the settings store. Decoding runs through tables of stored bytes and expected jobs, where no
 * value means that the whole job is refused. Saving is tried with a stored job, with the older
 * separate keys, and with both together. The tests that touch the store share one Defaults object,
 * so they hold a CleanSettings from their first line, which keeps values from passing between
 * them.
 */
#include "KorveloCore/Export/ExportJob.h"

#include "KorveloCore/Export/SocialSize.h"
#include "Platform/Settings/Defaults.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// The last entry is the key of the job as it is stored now. It is listed with the older ones so
// that clearing covers it too: a readable job left under it would win over the older keys.
const QStringList olderKeys{"saveAsSettings", "saveAsWatermark", "saveAsWatermarkOn", "saveAsApplyTemplate",
                            "saveAsRenameOn", "saveAsRename", "saveAsDestination", "saveAsSubfolder",
                            "saveAsFolder", "saveAsOpenAfter", "exportTitle", "exportCaption",
                            "exportLongEdge", "exportHeader", "exportLine", "exportJob"};

// Every key this test may have stored, cleared when it ends.
struct CleanSettings
{
    // Clearing at the start as well as at the end protects against values left by an earlier test
    // or by a run that was cut short.
    CleanSettings() { clear(); }
    ~CleanSettings() { clear(); }
    static void clear()
    {
        for (const QString &key : olderKeys)
            Defaults::standard().remove(key);
        Defaults::standard().remove(SocialSize::defaultsKey);
    }
};

// The default job's JSON with `changes` laid over its top level.
QByteArray storedJob(const QJsonObject &changes, const QStringList &removed = {})
{
    QJsonObject object = ExportJob().toJson();
    // Inserting replaces the whole value under a key, so a nested object such as the settings is
    // swapped, not merged.
    for (auto change = changes.begin(); change != changes.end(); ++change)
        object.insert(change.key(), change.value());
    // Removal comes after the changes, so a key named in both ends up absent.
    for (const QString &key : removed)
        object.remove(key);
    return QJsonDocument(object).toJson();
}

} // namespace

// A missing key takes its default, but a key that is present with the wrong type or an unknown
// text refuses the whole job.
TEST(ExportJob, StoredJobsReadForgivinglyButNeverWithAWrongShape)
{
    ExportJob spreadsheet;
    spreadsheet.kind = ExportJob::Kind::Text;
    spreadsheet.location = ExportJob::Location::Ask;
    ExportJob quarterSettings;
    quarterSettings.settings.quality = 0.25;
    ExportJob older;
    older.galleryTitle = "Wedding";
    struct Row
    {
        const char *name;
        QByteArray stored;
        std::optional<ExportJob> expected;
    };
    // The nested objects follow their own rules. Settings holding just a quality of 0.25 are
    // accepted and filled up with defaults, while a watermark holding just a text is refused, and
    // the job with it. Texts must match exactly, so "photos" in small letters is refused, and
    // 1600.5 is refused where a whole number is needed.
    const Row rows[] = {
        {"an earlier version's job lacking the spreadsheet keys",
         storedJob({{"galleryTitle", "Wedding"}}, {"csvHeader", "csvLine"}), older},
        {"only the keys that differ", R"({"galleryTitle":"Wedding"})", older},
        {"an empty object is the default job", "{}", ExportJob()},
        {"texts of the window", R"({"kind":"Spreadsheet","location":"Ask me each time"})", spreadsheet},
        {"a settings object is taken whole", R"({"settings":{"quality":0.25}})", quarterSettings},
        {"a kind that is no text of the window", R"({"kind":"Slideshow"})", std::nullopt},
        {"texts compare case and spaces", R"({"kind":"photos"})", std::nullopt},
        {"a long edge written as a text", R"({"galleryLongEdge":"1600"})", std::nullopt},
        {"a long edge that is not whole", R"({"galleryLongEdge":1600.5})", std::nullopt},
        {"a Boolean written as a number", R"({"renameOn":1})", std::nullopt},
        {"settings that are no object", R"({"settings":[]})", std::nullopt},
        {"a watermark lacking its keys", R"({"watermark":{"text":"x"}})", std::nullopt},
        {"a folder path that is a number", R"({"folderPath":3})", std::nullopt},
        {"an array", "[]", std::nullopt},
        {"not JSON", "exportJob", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const Row &row : rows) {
        // Puts the row's name into the failure message, since every row fails at the same line.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ExportJob::decode(row.stored), row.expected);
    }
}

TEST(ExportJob, EncodingLeavesOutAnAbsentFolderAndReadsBackEqual)
{
    ExportJob job;
    // An absent folder writes no key at all, which gives the default job its 17 keys. A field
    // added to the JSON changes this count.
    EXPECT_FALSE(job.toJson().contains("folderPath"));
    EXPECT_EQ(job.toJson().size(), 17);
    EXPECT_EQ(ExportJob::decode(job.encoded()), job);

    // The round trip needs values that differ from the defaults. Decoding fills missing keys with
    // defaults, so a field dropped while encoding would go unnoticed in a default job.
    job.folderPath = "/media/card/Client";
    job.kind = ExportJob::Kind::Kmz;
    job.existing = ExportJob::Existing::Skip;
    job.after = ExportJob::After::Nothing;
    job.watermarkOn = true;
    job.watermark.text = "© {year}";
    job.galleryLongEdge = 2400;
    job.settings.format = ExportSettings::Format::Tiff;
    EXPECT_EQ(job.toJson().value("folderPath").toString(), "/media/card/Client");
    // The stored text and the label are separate: Finder is stored as "Show in Finder" but
    // labelled "Show in File Manager". Changing the stored text to match the label would break the
    // reading of jobs already saved.
    EXPECT_EQ(job.toJson().value("after").toString(), "Do nothing");
    EXPECT_EQ(ExportJob().toJson().value("after").toString(), "Show in Finder");
    EXPECT_EQ(ExportJob::label(ExportJob::After::Finder), "Show in File Manager") << "the stored text is not shown";
    EXPECT_EQ(ExportJob::label(ExportJob::After::Sheet), "Open them in a new Contact Sheet");
    EXPECT_EQ(ExportJob::decode(job.encoded()), job);
}

TEST(ExportJob, SavedIsTheStoredJobElseTheOlderKeys)
{
    CleanSettings clean;
    Defaults &settings = Defaults::standard();
    EXPECT_EQ(ExportJob::saved(), ExportJob());

    ExportSettings olderSettings;
    olderSettings.quality = 0.5;
    // A watermark inside the older settings is to be ignored. It is set here and reset in the
    // expected job, whose own watermark comes from saveAsWatermark.
    olderSettings.watermark = Watermark{};
    Watermark olderWatermark;
    olderWatermark.text = "Studio";
    settings.setValue("saveAsSettings", QJsonDocument(olderSettings.toJson()).toJson());
    settings.setValue("saveAsWatermark", QJsonDocument(olderWatermark.toJson()).toJson());
    settings.setValue("saveAsWatermarkOn", true);
    settings.setValue("saveAsRenameOn", true);
    settings.setValue("saveAsRename", "{seqn}");
    settings.setValue("saveAsApplyTemplate", true);
    settings.setValue("saveAsDestination", "This folder:");
    settings.setValue("saveAsFolder", "file:///media/Client%20A");
    settings.setValue("saveAsSubfolder", "Out");
    settings.setValue("saveAsOpenAfter", true);
    settings.setValue("exportTitle", "T");
    settings.setValue("exportCaption", "C");
    settings.setValue("exportLongEdge", qint64(900));
    settings.setValue("exportHeader", "H");
    settings.setValue("exportLine", "L");
    ExportJob older;
    older.settings = olderSettings;
    older.settings.watermark.reset();
    older.watermark = olderWatermark;
    older.watermarkOn = true;
    older.renameOn = true;
    older.rename = "{seqn}";
    older.applyTemplate = true;
    older.location = ExportJob::Location::Folder;
    older.folderPath = "/media/Client A";
    older.subfolder = "Out";
    older.after = ExportJob::After::Sheet;
    older.galleryTitle = "T";
    older.galleryCaption = "C";
    older.galleryLongEdge = 900;
    older.csvHeader = "H";
    older.csvLine = "L";
    EXPECT_EQ(ExportJob::saved(), older);

    // The kind is unknown, so decoding gives nothing although the JSON itself is well formed.
    settings.setValue("exportJob", QByteArray(R"({"kind":"Slideshow"})"));
    EXPECT_EQ(ExportJob::saved(), older) << "an unreadable stored job falls back to the older keys";
    EXPECT_TRUE(settings.contains("saveAsRename")) << "the older keys are only read";

    // The test has not removed the older keys, so this also shows that a readable stored job wins
    // over them.
    ExportJob mine;
    mine.subfolder = "Mine";
    ExportJob::setSaved(mine);
    EXPECT_EQ(ExportJob::saved(), mine);
}

TEST(ExportJob, OlderKeysReadOneByOne)
{
    CleanSettings clean;
    Defaults &settings = Defaults::standard();
    struct Row
    {
        const char *name;
        QString key;
        QVariant value;
        std::function<void(ExportJob &)> expected;
    };
    // Each row stores one older key and says how the job then differs from the default. An empty
    // function means no difference, either because the value is ignored, such as a long edge
    // stored as the text "2000", or because it leads to the default, such as open after being off.
    const Row rows[] = {
        {"the original folder", "saveAsDestination", "Original folder",
         [](ExportJob &job) { job.location = ExportJob::Location::Original; }},
        {"always ask", "saveAsDestination", "Always pick destination",
         [](ExportJob &job) { job.location = ExportJob::Location::Ask; }},
        {"a chosen folder without its folder", "saveAsDestination", "This folder:",
         [](ExportJob &job) { job.location = ExportJob::Location::Folder; }},
        {"another destination text", "saveAsDestination", "Somewhere", [](ExportJob &) {}},
        {"open after off is the file manager, never nothing", "saveAsOpenAfter", false, [](ExportJob &) {}},
        {"a long edge stored as a text", "exportLongEdge", "2000", [](ExportJob &) {}},
        {"a plain folder path", "saveAsFolder", "/srv/out",
         [](ExportJob &job) { job.folderPath = "/srv/out"; }},
        {"unreadable settings keep the defaults", "saveAsSettings", QByteArray("[1]"), [](ExportJob &) {}},
        {"an unreadable watermark keeps the default", "saveAsWatermark", QByteArray(R"({"text":1})"),
         [](ExportJob &) {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        settings.setValue(row.key, row.value);
        // A second, valid key beside the row's own shows that an unusable value does not discard
        // the rest.
        settings.setValue("saveAsRename", "kept");
        ExportJob expected;
        expected.rename = "kept";
        row.expected(expected);
        EXPECT_EQ(ExportJob::saved(), expected);
        // Without this the row's key would still be stored for the next rows and change their
        // result.
        settings.remove(row.key);
    }
}

TEST(ExportJob, SocialSizeFollowsTheSavedSizes)
{
    CleanSettings clean;
    // The stored size is looked up again by name: a job with Feed at 1080 by 1350 gets the saved
    // 1200 by 1500. With an unknown name or no size it gets the first saved one, here Square, so
    // the order of this list matters.
    SocialSize::setSaved({{"Square", 1080, 1080}, {"Feed", 1200, 1500}});
    const auto socialJob = [](std::optional<SocialSize> size, ExportSettings::Scaling scaling) {
        ExportJob job;
        job.settings.scaling = scaling;
        job.settings.social = size;
        return job;
    };
    using Scaling = ExportSettings::Scaling;
    struct Row
    {
        const char *name;
        ExportJob job;
        std::optional<SocialSize> expected;
    };
    const Row rows[] = {
        {"a saved size changed since", socialJob(SocialSize{"Feed", 1080, 1350}, Scaling::Social),
         SocialSize{"Feed", 1200, 1500}},
        {"a name no saved size has", socialJob(SocialSize{"Gone", 10, 10}, Scaling::Social),
         SocialSize{"Square", 1080, 1080}},
        {"no social size", socialJob(std::nullopt, Scaling::Social), SocialSize{"Square", 1080, 1080}},
        {"another scaling is left alone", socialJob(SocialSize{"Gone", 10, 10}, Scaling::Fit),
         SocialSize{"Gone", 10, 10}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.job.withCurrentSocialSize().settings.social, row.expected);
    }
}
