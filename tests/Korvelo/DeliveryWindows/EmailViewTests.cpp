/*
 * Runs one table of cases through the e-mail dialog with no mail account. Each row seeds the
 * defaults store with e-mail settings and an export watermark, opens the dialog, compares its
 * widgets with the row, clicks one button, and then compares what was stored and what reached the
 * go callback. The rows share that store, so each one sets or removes both keys before its dialog
 * is built, and both are removed after the last row.
 */
#include "Korvelo/DeliveryWindows/EmailView.h"

#include "KorveloCore/Export/ExportJob.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// The e-mail dialog without an account, as the user meets it: what it shows from the
// stored settings and the export job's watermark, and what each button stores and hands on.
namespace {

enum class ExportMark { none, words, goneLogo };

struct Case
{
    const char *name;
    // Raw JSON bytes as the store holds them. nullopt removes the key, which is a different case
    // from JSON that lacks some of its keys.
    std::optional<QByteArray> stored;
    ExportMark mark;
    int count;
    const char *press;
    // Shown when the dialog opens.
    QString to;
    QString subject;
    int longEdge;
    // What the box shows, which can differ from what is stored: a stored true still shows as off
    // while Export has no usable watermark.
    bool watermarkShownOn;
    bool watermarkEnabled;
    QString attached;
    bool mainEnabled;
    // Stored after the press, and handed to go (none: go not called).
    std::optional<EmailSettings> storedAfter;
    std::optional<EmailSettings> went;
};

// Starts from the default settings, so an expected value names only the fields that differ from
// them.
EmailSettings with(const std::function<void(EmailSettings &)> &change)
{
    EmailSettings settings;
    change(settings);
    return settings;
}

const EmailSettings ann = with([](EmailSettings &s) {
    s.to = QStringLiteral("ann@example.com");
    s.longEdge = 800;
});
const EmailSettings marked = with([](EmailSettings &s) { s.watermark = true; });

// Defaults are filled in per key only while the JSON fits the types. In row two "to" and 800 are
// taken, "other" is ignored and the subject stays {folder}; in row three the number in "to" also
// discards the valid 800, so the dialog shows 1600.
const Case cases[] = {
    {"no stored settings: defaults", std::nullopt, ExportMark::none, 2, "Make Email", "", "{folder}", 1600, false, false,
     "2 photos attached", true, EmailSettings(), EmailSettings()},
    {"a missing key takes its default", R"({"to":"ann@example.com","longEdge":800,"other":1})", ExportMark::none, 1,
     "Make Email", "ann@example.com", "{folder}", 800, false, false, "1 photo attached", true, ann, ann},
    {"a value of the wrong type: all defaults", R"({"to":5,"longEdge":800})", ExportMark::none, 1, "Make Email", "",
     "{folder}", 1600, false, false, "1 photo attached", true, EmailSettings(), EmailSettings()},
    {"no watermark in Export stores the switch as off", R"({"watermark":true})", ExportMark::none, 0, "Save Settings",
     "", "{folder}", 1600, false, false, "No photos attached", false, EmailSettings(), std::nullopt},
    {"a logo whose file is gone is no watermark", R"({"watermark":true})", ExportMark::goneLogo, 3, "Make Email", "",
     "{folder}", 1600, false, false, "3 photos attached", true, EmailSettings(), EmailSettings()},
    {"watermark words in Export keep the switch", R"({"watermark":true})", ExportMark::words, 2, "Make Email", "",
     "{folder}", 1600, true, true, "2 photos attached", true, marked, marked},
    {"Cancel stores nothing", R"({"to":"ann@example.com","longEdge":800})", ExportMark::none, 2, "Cancel",
     "ann@example.com", "{folder}", 800, false, false, "2 photos attached", true, ann, std::nullopt},
};

// For goneLogo the path names a file that is not created in the temporary folder, so the job has a
// logo set but nothing to load.
void setExportMark(ExportMark mark, const QTemporaryDir &folder)
{
    if (mark == ExportMark::none) {
        Defaults::standard().remove(ExportJob::defaultsKey);
        return;
    }
    ExportJob job;
    if (mark == ExportMark::words)
        job.watermark.text = QStringLiteral("© {creator}");
    else
        job.watermark.logoPath = folder.filePath(QStringLiteral("deleted logo.png"));
    ExportJob::setSaved(job);
}

} // namespace

TEST(EmailDialog, ShowsTheStoredSettingsAndStoresWhatEachButtonSays)
{
    QTemporaryDir folder;
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        if (row.stored)
            Defaults::standard().setValue(EmailSettings::savedKey, *row.stored);
        else
            Defaults::standard().remove(EmailSettings::savedKey);
        setExportMark(row.mark, folder);
        int closed = 0;
        std::optional<EmailSettings> went;
        EmailView view(EmailSettings::saved(Defaults::standard()), std::nullopt, row.count, [&] { ++closed; },
                       [&](const EmailSettings &settings) {
                           // The go callback checks the order itself: the counter must already be
                           // 1 when it runs, which a check after the click could not tell.
                           EXPECT_EQ(closed, 1) << "the sheet closes before the e-mail starts";
                           went = settings;
                       });
        view.show();

        EXPECT_EQ(named<QComboBox>(&view, "From")->count(), 1);
        EXPECT_EQ(named<QComboBox>(&view, "From")->currentText(), "Your computer's mail app");
        EXPECT_TRUE(named<QPushButton>(&view, "Set Up Gmail…"));
        EXPECT_EQ(named<QLineEdit>(&view, "To")->text(), row.to);
        EXPECT_EQ(named<QLineEdit>(&view, "Subject")->text(), row.subject);
        EXPECT_EQ(named<QPlainTextEdit>(&view, "Message")->toPlainText(), "");
        // The expected text goes through QLocale because 1600 may carry a group separator,
        // depending on the machine's locale.
        EXPECT_EQ(named<QLineEdit>(&view, "Long edge")->text(), QLocale().toString(row.longEdge));
        EXPECT_EQ(named<QSlider>(&view, "Quality")->value(), 80);
        QCheckBox *watermark = named<QCheckBox>(&view, "Watermark");
        EXPECT_EQ(watermark->isChecked(), row.watermarkShownOn);
        EXPECT_EQ(watermark->isEnabled(), row.watermarkEnabled);
        EXPECT_EQ(watermark->text(), row.watermarkEnabled ? "Watermark (as set in Export)"
                                                          : "Watermark (set one up in Export first)");
        EXPECT_FALSE(named<QCheckBox>(&view, "A separate email for each photo")->isChecked());
        EXPECT_EQ(named<QLabel>(&view, "Photos attached")->text(), row.attached);
        // Save Settings exists only when no photos are attached; with photos the lookup has to
        // come back empty.
        EXPECT_EQ(bool(named<QPushButton>(&view, "Save Settings")), row.count == 0);
        EXPECT_EQ(named<QPushButton>(&view, "Make Email")->isEnabled(), row.mainEnabled);

        // Taken as bytes, so that Cancel is held to leaving the entry exactly as it was, not
        // merely equal once decoded.
        const std::optional<QByteArray> before = Defaults::standard().dataValue(EmailSettings::savedKey);
        // Gives Cancel an edit to discard; without it an unchanged store would prove little.
        if (QString::fromUtf8(row.press) == "Cancel")
            QTest::keyClicks(named<QLineEdit>(&view, "To"), "bob@example.com");
        named<QPushButton>(&view, QString::fromUtf8(row.press))->click();
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(went, row.went);
        if (QString::fromUtf8(row.press) == "Cancel") {
            EXPECT_EQ(Defaults::standard().dataValue(EmailSettings::savedKey), before);
        } else {
            EXPECT_EQ(EmailSettings::saved(Defaults::standard()), row.storedAfter);
        }
    }
    Defaults::standard().remove(ExportJob::defaultsKey);
    Defaults::standard().remove(EmailSettings::savedKey);
}
