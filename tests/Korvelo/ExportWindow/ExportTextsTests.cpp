/*
 * Checks the wording the export window shows: numbers, headlines, button labels and the one-line
 * summary of each section. The functions take a job, its settings or plain values and return the
 * text, so no model, window or stored setting is involved. Most tests walk a table of inputs and
 * expected strings, which are compared whole, so a change to a comma or a unit shows up here.
 */
#include "Korvelo/ExportWindow/ExportTexts.h"

#include "tests/support/ImageFiles.h"

#include <gtest/gtest.h>

#include <functional>

TEST(ExportTexts, NumbersAndQualityWords)
{
    const struct
    {
        double value;
        // Whole values are written without decimals and others with exactly one, so 12.04 becomes
        // "12.0", not "12".
        const char *text;
    } numbers[] = {{12, "12"}, {100, "100"}, {2.5, "2.5"}, {12.04, "12.0"}, {-3, "-3"}};
    for (const auto &row : numbers)
        EXPECT_EQ(ExportTexts::number(row.value), QString::fromUtf8(row.text));
    const struct
    {
        double quality;
        // The number is rounded but the word is chosen from the unrounded value: 0.949 shows 95,
        // like 0.95, yet is "High" because it lies below the limit for "Maximum". The limits
        // belong to the better word: 0.5 is still "Medium", 0.49 is "Low".
        const char *readout;
    } qualities[] = {{0.95, "95  Maximum"}, {0.949, "95  High"}, {0.94, "94  High"}, {0.85, "85  High"},
                     {0.7, "70  Good"},     {0.5, "50  Medium"}, {0.49, "49  Low"},   {0.92, "92  High"}};
    for (const auto &row : qualities)
        EXPECT_EQ(ExportTexts::qualityReadout(row.quality), QString::fromUtf8(row.readout)) << row.quality;
}

TEST(ExportTexts, TheHeadlineAndTheSizingSummaryFollowTheScaling)
{
    using Scaling = ExportSettings::Scaling;
    struct Row
    {
        const char *name;
        std::function<void(ExportSettings &)> shape;
        const char *headline;
        const char *summary;
    };
    // Each row sets only what it names, so 2048 and 1365 are the default edge lengths; changing
    // those defaults changes these texts. A social scaling without a size has no pixels to quote
    // and falls back to general words.
    const Row rows[] = {
        {"none", [](ExportSettings &s) { s.scaling = Scaling::None; }, "12 photos as JPEG, full size, into Web", "Full size"},
        {"fit", [](ExportSettings &s) { s.scaling = Scaling::Fit; }, "12 photos as JPEG, 2048 px long edge, into Web", "Long edge 2048 px"},
        {"short", [](ExportSettings &s) { s.scaling = Scaling::ShortEdge; }, "12 photos as JPEG, 1365 px short edge, into Web",
         "Short edge 1365 px"},
        {"custom", [](ExportSettings &s) { s.scaling = Scaling::Custom; }, "12 photos as JPEG, within 2048 × 1365 px, into Web",
         "Within 2048 × 1365 px"},
        {"megapixels", [](ExportSettings &s) { s.scaling = Scaling::Megapixels; s.megapixels = 2.5; },
         "12 photos as JPEG, 2.5 megapixels, into Web", "2.5 megapixels"},
        {"percent", [](ExportSettings &s) { s.scaling = Scaling::Percent; s.percent = 50; s.format = ExportSettings::Format::WebP; },
         "12 photos as WebP, 50%, into Web", "50%"},
        {"social without a size", [](ExportSettings &s) { s.scaling = Scaling::Social; s.social.reset(); },
         "12 photos as JPEG, a social size, into Web", "Social size"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ExportJob job;
        row.shape(job.settings);
        EXPECT_EQ(ExportTexts::headline(job, 12, QStringLiteral("Web")), QString::fromUtf8(row.headline));
        EXPECT_EQ(ExportTexts::sizeSummary(job.settings), QString::fromUtf8(row.summary));
    }
    ExportJob one;
    one.settings.scaling = Scaling::Fit;
    // One photo takes the singular.
    EXPECT_TRUE(ExportTexts::headline(one, 1, QStringLiteral("Web")).startsWith(QStringLiteral("1 photo as ")));
}

TEST(ExportTexts, OtherKindsButtonsAndQuestions)
{
    const struct
    {
        ExportJob::Kind kind;
        const char *headline;
        // Only a photo export counts the photos on its button. The other kinds get a fixed label.
        const char *button;
    } kinds[] = {
        {ExportJob::Kind::Gallery, "A web gallery of 12 photos", "Export…"},
        {ExportJob::Kind::Text, "A spreadsheet row for each of 12 photos", "Export…"},
        {ExportJob::Kind::Xml, "An XML file of 12 photos", "Export…"},
        {ExportJob::Kind::Kmz, "A map of 12 photos", "Export…"},
        {ExportJob::Kind::Photos, nullptr, "Export 12 Photos"},
    };
    for (const auto &row : kinds) {
        ExportJob job;
        job.kind = row.kind;
        // The photo headline depends on sizing and destination and has its own test above. Without
        // this check the null would turn into an empty string and the comparison would fail.
        if (row.headline)
            EXPECT_EQ(ExportTexts::headline(job, 12, QString()), QString::fromUtf8(row.headline));
        EXPECT_EQ(ExportTexts::exportButton(row.kind, 12), QString::fromUtf8(row.button));
    }
    EXPECT_EQ(ExportTexts::exportButton(ExportJob::Kind::Photos, 1), QStringLiteral("Export 1 Photo"));
    EXPECT_EQ(ExportTexts::folderQuestion(1), QStringLiteral("Export 1 photo to"));
    EXPECT_EQ(ExportTexts::folderQuestion(12), QStringLiteral("Export 12 photos to"));
}

TEST(ExportTexts, SectionSummaries)
{
    // The same job is changed step by step down the whole test, so each expectation builds on the
    // settings made before it; moving a step can change later results.
    ExportJob job;
    EXPECT_EQ(ExportTexts::fileSummary(job.settings), QStringLiteral("JPEG, quality 92, sRGB"));
    // 92.5 rounds up to 93.
    job.settings.quality = 0.925;
    EXPECT_EQ(ExportTexts::fileSummary(job.settings), QStringLiteral("JPEG, quality 93, sRGB"));
    // TIFF drops the quality from the summary, although the job still holds the value set above.
    job.settings.format = ExportSettings::Format::Tiff;
    job.settings.colorSpace = ExportSettings::ColorSpace::AdobeRGB;
    EXPECT_EQ(ExportTexts::fileSummary(job.settings), QStringLiteral("TIFF, Adobe RGB (1998)"));

    EXPECT_EQ(ExportTexts::namingSummary(job), QStringLiteral("Same as the original"));
    job.renameOn = true;
    // The summary shows the template as typed, with its variables not filled in.
    job.rename = QStringLiteral("{folder}_{seqn}");
    EXPECT_EQ(ExportTexts::namingSummary(job), QStringLiteral("{folder}_{seqn}"));

    EXPECT_EQ(ExportTexts::sharpeningSummary(job.settings), QStringLiteral("None"));
    job.settings.sharpening = ExportSettings::Sharpening{ExportSettings::Sharpening::Media::Matte,
                                                         ExportSettings::Sharpening::Amount::Standard};
    EXPECT_EQ(ExportTexts::sharpeningSummary(job.settings), QStringLiteral("Matte paper, standard"));

    job.settings.metadata = ExportSettings::MetadataSet::CopyrightOnly;
    // Removing the location is a setting of its own, added after whichever metadata set is chosen.
    job.settings.removeLocation = true;
    EXPECT_EQ(ExportTexts::metadataSummary(job.settings), QStringLiteral("Copyright only, no location"));

    EXPECT_EQ(ExportTexts::watermarkSummary(job), QStringLiteral("None"));
    // A watermark that is on but has no text is summed up as a logo; once there is text, the text
    // itself is shown.
    job.watermarkOn = true;
    EXPECT_EQ(ExportTexts::watermarkSummary(job), QStringLiteral("Logo"));
    job.watermark.text = QStringLiteral("© Ana");
    EXPECT_EQ(ExportTexts::watermarkSummary(job), QStringLiteral("© Ana"));

    EXPECT_EQ(ExportTexts::rawSummary(job.settings), QStringLiteral("Use embedded preview"));
}
