/*
 * Tests the Caching settings page against real folders on disk and the stored settings: its short
 * number texts, folder measurement, size rows, clear buttons and pickers. The fixture opens a real
 * settings window whose alert service records the question and returns a preset answer.
 * Measurement is asynchronous, so a test opens the page, waits for its `measured` signal and then
 * reads sizes or button states. The support folder and the settings outlive a window, which is why
 * teardown empties both.
 */
#include "Korvelo/SettingsWindow/CachingPage.h"

#include "Korvelo/Common/Text/SizeText.h"
#include "Korvelo/SettingsWindow/PreferencesView.h"
#include "Korvelo/SettingsWindow/SettingMark.h"
#include "KorveloCore/Support/AppPaths.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString support(const QString &relative)
{
    return AppPaths::support() + QLatin1Char('/') + relative;
}

// The real settings window on the Caching page, its confirmations answered by `answer`.
class CachingPageTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // The window goes before the folders and keys, so no live page is showing or measuring
        // them while they are removed.
        view.reset();
        QDir(AppPaths::support()).removeRecursively();
        for (const char *key : {"thumbCachePolicy", "thumbOfferOn", "thumbCacheLimitGB", "cacheKeepDays", "prefsPane"})
            Defaults::standard().remove(QString::fromLatin1(key));
    }

    CachingPage *open()
    {
        PreferencesView::Services services;
        // Message and informative text are joined with "|", so one string comparison covers both.
        // `answer` is read when the question is asked, which lets a test change it between two
        // clicks in the same window.
        services.runAlert = [this](const Alert &alert) {
            alerts.append(alert.message + QLatin1Char('|') + alert.informative);
            return answer;
        };
        view = std::make_unique<PreferencesView>(services);
        view->setPage(SettingsPage::caching);
        view->show();
        return qobject_cast<CachingPage *>(view->pageContent());
    }

    static void waitForSizes(CachingPage *page)
    {
        // The spy is attached after the page was opened or a button clicked, so this relies on
        // `measured` arriving later, through the event loop. A failed ASSERT leaves this helper
        // only; the calling test goes on.
        QSignalSpy measured(page, &CachingPage::measured);
        ASSERT_TRUE(measured.wait());
    }

    // The label is looked up by its accessible name, such as "Thumbnails size: …", because its
    // visible text is the value under test. Without a match the fallback text makes the comparison
    // fail readably instead of dereferencing null.
    QString sizeText(CachingPage *page, const QString &row)
    {
        for (QLabel *label : page->findChildren<QLabel *>())
            if (label->accessibleName().startsWith(row + QStringLiteral(" size: ")))
                return label->text();
        return QStringLiteral("no size label");
    }

    std::unique_ptr<PreferencesView> view;
    QStringList alerts;
    // Index of the alert button to press: 0 clears, 1 cancels.
    int answer = 0;
};

} // namespace

TEST(SizeTextTest, CountsAndLimitsInShortForm)
{
    // Values under ten of a unit keep one decimal unless it is zero: 1,500 gives 1.5K but 2,000
    // gives 2K. Rounding can carry into the next unit: 999,999 would round to 1000K and so reads
    // 1M.
    const std::pair<qint64, const char *> counts[] = {
        {0, "0"}, {950, "950"}, {1'500, "1.5K"}, {2'000, "2K"}, {58'254, "58K"}, {145'635, "146K"},
        {999'999, "1M"}, {1'456'355, "1.5M"}, {2'912'711, "2.9M"}, {12'400'000'000, "12B"},
    };
    for (const auto &[count, text] : counts)
        EXPECT_EQ(SizeText::compact(count), QString::fromLatin1(text)) << count;
    // The estimate grows in step with the limit, at roughly 29,127 photos a gigabyte: 2 GB gives
    // about 58,254, shown as 58K, and 10 GB about 291,270, shown as 291K.
    const std::pair<qint64, const char *> limits[] = {{2, "58K"}, {5, "146K"}, {10, "291K"}, {100, "2.9M"}};
    for (const auto &[gigabytes, text] : limits)
        EXPECT_EQ(CachingPage::photos(gigabytes), QString::fromLatin1(text)) << gigabytes;
}

TEST(CachingPageSize, CountsHiddenAndNestedFilesButNoLinksAndNothingForWhatCantBeWalked)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Fingerprints"));
    TestFiles::put(folder + QStringLiteral("/a.json"), QByteArray(100, 'a'));
    TestFiles::put(folder + QStringLiteral("/.hidden"), QByteArray(20, 'h'));
    TestFiles::put(folder + QStringLiteral("/deep/er/b.bundle/c"), QByteArray(3, 'c'));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/a.json"), folder + QStringLiteral("/link")));
    // This link points at the folder's own parent, so a walk that followed links would come back
    // to where it started.
    ASSERT_TRUE(QFile::link(root.path(), folder + QStringLiteral("/loop")));
    // Three files of 100 + 20 + 3 = 123 bytes. Counting the link to a.json would make it four
    // files and 223 bytes.
    EXPECT_EQ(CachingPage::size(folder), (ThumbCache::Totals{3, 123}));

    TestFiles::put(root.filePath(QStringLiteral("plain")), "x");
    for (const QString &notAFolder : {root.filePath(QStringLiteral("plain")), root.filePath(QStringLiteral("missing"))})
        EXPECT_EQ(CachingPage::size(notAFolder), ThumbCache::Totals{}) << notAFolder.toStdString();
}

TEST_F(CachingPageTest, RowsWaitForTheMeasurementThenShowSizesAndOnlyFilledOnesCanBeCleared)
{
    TestFiles::put(support(QStringLiteral("Thumbnails/ab/one.jpg")), QByteArray(4'000, 't'));
    TestFiles::put(support(QStringLiteral("Sidecar backups/x/.IMG_1.xmp")), QByteArray(2'000, 's'));
    CachingPage *page = open();
    ASSERT_NE(page, nullptr);
    // Checked before waitForSizes lets events through, so the rows are still in their unmeasured
    // state.
    for (const CachingPage::Row &row : CachingPage::folders()) {
        EXPECT_EQ(sizeText(page, row.title), QStringLiteral("…"));
        EXPECT_FALSE(named<QPushButton>(page, "Clear " + row.title + "…")->isEnabled());
    }

    waitForSizes(page);
    EXPECT_EQ(sizeText(page, "Thumbnails"), SizeText::bytes(4'000));
    EXPECT_EQ(sizeText(page, "Safety copies"), SizeText::bytes(2'000));
    // No Fingerprints folder was made, and a missing folder measures as zero files and zero bytes
    // rather than as an error.
    EXPECT_EQ(page->sizes().value("Stacks"), ThumbCache::Totals{});
    EXPECT_TRUE(named<QPushButton>(page, "Clear Thumbnails…")->isEnabled());
    for (const char *anchor : {"thumbCache", "kept", "tidy"})
        EXPECT_NE(SettingMark::find(page, QString::fromLatin1(anchor)), nullptr) << anchor;
    EXPECT_FALSE(named<QPushButton>(page, "Clear Stacks…")->isEnabled()) << "a missing folder has nothing to clear";
}

TEST_F(CachingPageTest, ClearAsksAndRemovesTheRowsFolderOnlyOnClear)
{
    struct Case
    {
        const char *row;
        // The folder's name on disk, which can differ from the row's title: Stacks are kept in
        // Fingerprints.
        const char *folder;
        const char *question;
    };
    const Case cases[] = {
        {"Thumbnails", "Thumbnails", "Clear thumbnails?|Network folders load their thumbnails from the drive again. "
                                     "Your photos aren't touched."},
        {"Stacks", "Fingerprints", "Clear stacks?|Folders open one by one until their stacks are worked out again. "
                                   "Your photos aren't touched."},
        {"Safety copies", "Sidecar backups",
         "Clear safety copies?|Changes Korvelo made so far can't be put back afterwards. Your photos and their "
         "current metadata aren't touched."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        // The fixture lives through the whole loop, so questions from the previous row have to go
        // before this row's are counted.
        alerts.clear();
        const QString folder = support(QString::fromLatin1(c.folder));
        // The file must exist before the page measures, since an empty row leaves its button
        // disabled and click() does nothing on a disabled button.
        TestFiles::put(folder + QStringLiteral("/sub/file"), QByteArray(10, 'f'));
        CachingPage *page = open();
        waitForSizes(page);
        QPushButton *clear = named<QPushButton>(page, QStringLiteral("Clear %1…").arg(QString::fromLatin1(c.row)));

        answer = 1; // Cancel
        clear->click();
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/sub/file")));

        answer = 0; // Clear
        clear->click();
        // Cancelling asked the question too, so the two clicks leave it in the list twice.
        EXPECT_EQ(alerts, QStringList(2, QString::fromUtf8(c.question)));
        EXPECT_FALSE(QFileInfo::exists(folder)) << "the folder itself goes";
        // Clearing sets off a second measurement, and the row shows zero once that has arrived.
        waitForSizes(page);
        EXPECT_EQ(sizeText(page, QString::fromLatin1(c.row)), SizeText::bytes(0));
        EXPECT_FALSE(clear->isEnabled());
    }
}

TEST_F(CachingPageTest, NoDrivesDisablesTheOfferKeepingItsValue)
{
    // Storing false, the opposite of what the disabled state might be mistaken for, is not needed
    // to disable the box; it lets the checks below show that switching the policy leaves this
    // value alone.
    Defaults::standard().setValue(QStringLiteral("thumbOfferOn"), false);
    CachingPage *page = open();
    QComboBox *policy = named<QComboBox>(page, "Keep thumbnails on this computer for photos on");
    QCheckBox *offer = named<QCheckBox>(page, "Offer to build them when a network folder opens");
    ASSERT_TRUE(policy && offer);
    EXPECT_TRUE(offer->isEnabled());

    policy->setCurrentIndex(policy->findText("No drives"));
    EXPECT_EQ(Defaults::standard().stringValue("thumbCachePolicy"), "off");
    EXPECT_FALSE(offer->isEnabled());
    EXPECT_FALSE(offer->isChecked());
    EXPECT_EQ(Defaults::standard().boolValue("thumbOfferOn"), false);

    policy->setCurrentIndex(policy->findText("Every drive"));
    EXPECT_TRUE(offer->isEnabled());
    EXPECT_FALSE(offer->isChecked());
}

TEST_F(CachingPageTest, PickersStoreTheirNumbersAndLabelTheLimitsWithTheirPhotos)
{
    CachingPage *page = open();
    QComboBox *limit = named<QComboBox>(page, "Size limit");
    QComboBox *keep = named<QComboBox>(page, "Clear what hasn't been used for");
    ASSERT_TRUE(limit && keep);
    // With neither key stored, the pickers show their defaults.
    EXPECT_EQ(limit->currentText(), "10 GB (about 291K photos)");
    EXPECT_EQ(keep->currentText(), "6 months");
    limit->setCurrentIndex(0);
    keep->setCurrentIndex(keep->findText("Never clear"));
    EXPECT_EQ(limit->currentText(), "2 GB (about 58K photos)");
    EXPECT_EQ(Defaults::standard().integerValue("thumbCacheLimitGB"), 2);
    // "Never clear" is stored as 0 days, so zero means no expiry here, not immediate expiry.
    EXPECT_EQ(Defaults::standard().integerValue("cacheKeepDays"), 0);
}
