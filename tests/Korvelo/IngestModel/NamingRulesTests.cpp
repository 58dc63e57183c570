/*
 * Checks the rules that turn camera data, folder names and stored preferences into names, numbers
 * and default choices. Most tests are tables whose rows go through one static function of
 * IngestNames or IngestModel, with SCOPED_TRACE naming the row that fails. The fixture clears
 * stored values and sets known camera owners, because owner lookups and the ingest speed read the
 * shared defaults. Only the batch numbering works on real folders, and the off-date test depends
 * on a pinned time zone.
 */
#include "Korvelo/IngestModel/IngestModel.h"

#include "Korvelo/IngestModel/Sources/IngestNames.h"
#include "Korvelo/IngestModel/IngestRunner.h"
#include "KorveloCore/Projects/CameraOwners.h"
#include "tests/Korvelo/IngestModel/IngestModelFixture.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>

#include <limits>

namespace {

// The path is the same for each photo, so differences in the results come from the model and the
// serial alone.
SourceFile shot(const QString &camera, const QString &serial)
{
    SourceFile file;
    file.url = "/card/DCIM/IMG_0001.CR3";
    file.camera = camera;
    file.serial = serial;
    return file;
}

class NamingRules : public IngestModelFixture
{
protected:
    void SetUp() override
    {
        // The stored notes and speed are removed so that the tests start from the built-in values
        // and not from leftovers.
        IngestModelFixture::SetUp();
        for (const char *key : {"batchNotesRecent", "ingestSpeedMBs"})
            Defaults::standard().remove(key);
        Defaults::standard().setValue(CameraOwners::ownersKey,
                                      QVariantMap{{"SN-ANNA-1234", "Anna"}, {"SN-ODD-9999", "A/B: C "}});
    }
};

// An empty serial puts the photo under "Other cameras" even when the model is known. Otherwise the
// owner is looked up by serial, and an unknown one is named by its last four characters,
// 0000007788 giving 7788. A key that starts with "model:" stands for no serial, so the folder gets
// no number in brackets. Slashes and colons become hyphens, control characters vanish, and a name
// with nothing left becomes "Untitled".
TEST_F(NamingRules, ownersAndCameraFolders)
{
    struct Case
    {
        const char *name;
        SourceFile file;
        QString owner;
        QString plainFolder;
    };
    const Case cases[] = {
        {"no key, even with a model", shot("Canon EOS R5", ""), "Other cameras", "Canon EOS R5"},
        {"an owned camera", shot("Canon EOS R5", "SN-ANNA-1234"), "Anna", "Canon EOS R5 (1234)"},
        {"an unowned camera", shot("NIKON Z 6_2", "0000007788"), "Unnamed camera 7788", "NIKON Z 6_2 (7788)"},
        {"a model key", shot("X100V", "model:X100V"), "Unnamed X100V", "X100V"},
        {"no model at all", shot("", "0000005555"), "Unnamed camera 5555", "Camera (5555)"},
        {"slashes and colons in the model", shot("A/B:C", ""), "Other cameras", "A-B-C"},
        {"control characters in the model", shot("R5\u0007\n", ""), "Other cameras", "R5"},
        {"a model that cleans to nothing", shot("\n\t", ""), "Other cameras", "Untitled"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IngestNames::owner(c.file), c.owner);
        EXPECT_EQ(IngestNames::cameraFolder(c.file), c.plainFolder);
    }
    // With an owner given, the folder starts with the owner and the camera letter, and the model
    // moves into the brackets in its short form, "R5" for "Canon EOS R5".
    EXPECT_EQ(IngestNames::cameraFolder(shot("Canon EOS R5", "SN-ANNA-1234"), "Anna", QString("Camera B")),
              "Anna Camera B (R5 1234)");
    // Without a letter the camera counts as Camera A, and without a model the brackets hold the
    // word "Camera".
    EXPECT_EQ(IngestNames::cameraFolder(shot("", "model:"), "Anna", std::nullopt), "Anna Camera A (Camera)");
    EXPECT_EQ(IngestNames::cameraFolder(shot("", ""), "A/B: C", QString("X")), "A-B- C X (Camera)");
}

// A card number needs the exact word, one space and ASCII digits, followed by the end or by " - ".
// The text after the dash may be empty. Case, a second space, a letter after the digits or a
// trailing control character rule the name out, and a number too large for an int gives no number
// instead of a wrapped one.
TEST_F(NamingRules, cardNumbers)
{
    struct Case
    {
        QString name;
        std::optional<int> number;
    };
    const Case cases[] = {
        {"Card 3", 3},
        {"Card 12 - Anna", 12},
        {"Card 3 - ", 3},
        {"Card 12b", std::nullopt},
        {"Card  3", std::nullopt},
        {"card 3", std::nullopt},
        {"Card 3 -Anna", std::nullopt},
        {"Card", std::nullopt},
        {"Card ", std::nullopt},
        {"Card 99999999999999999999999", std::nullopt},
        {QString::fromUtf8("Card \u0663"), std::nullopt}, // an Arabic-Indic three
        {QString("Card 4\u0007"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(IngestNames::cardNumber(c.name, "Card"), c.number);
    }
}

// The next batch is the highest leading number plus one: 1, 2 and 7 give 8, gaps are not filled.
// Files count like folders, so "3a" leads to 4, while the hidden ".9" does not count. Numbers too
// long for an int and digits of other scripts are passed over. At the largest int the result stays
// there, since adding one would overflow.
TEST_F(NamingRules, nextBatchCountsEveryEntryWithALeadingNumber)
{
    struct Case
    {
        const char *name;
        QStringList folders;
        QStringList files;
        int next;
    };
    const Case cases[] = {
        {"the worked example", {"01 Ceremony", "02", "7 Speeches", "Notes"}, {}, 8},
        {"a zero alone", {"00 Test"}, {}, 1},
        {"files, hidden ones and letters after digits", {}, {"Notes.txt", ".DS_Store", "3a", ".9"}, 4},
        {"a run too long for a number", {"99999999999999999999 Big", "04"}, {}, 5},
        {"another script's digits", {QString::fromUtf8("\u0665 Five"), "02"}, {}, 3},
        {"the largest number stays", {QString::number(std::numeric_limits<int>::max())}, {},
         std::numeric_limits<int>::max()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each row, so the entries of one row cannot raise the number of the
        // next.
        QTemporaryDir project;
        for (const QString &folder : c.folders)
            ASSERT_TRUE(QDir().mkpath(project.path() + "/Day 1/" + folder));
        for (const QString &file : c.files)
            TestFiles::put(project.path() + "/Day 1/" + file, "x");
        EXPECT_EQ(IngestNames::nextBatch(project.path(), "Day 1"), c.next);
    }
    // A folder that does not exist counts as empty and starts at 1.
    EXPECT_EQ(IngestNames::nextBatch("/nonexistent-korvelo-project", "Day 1"), 1);
}

// There is one key for each photo. The five photos without a serial take the key of the card's
// main camera, 300 + 5 = 305, so one clock correction reaches them too, and the 20 photos of the
// second camera keep their own. When no photo has a serial, the models serve as keys.
TEST_F(NamingRules, clockKeysFollowTheCardsMainCamera)
{
    QList<SourceFile> card;
    for (int i = 0; i < 300; ++i)
        card.append(shot("R5", "A"));
    for (int i = 0; i < 20; ++i)
        card.append(shot("R6", "B"));
    for (int i = 0; i < 5; ++i)
        card.append(shot("R5", ""));
    const QStringList keys = IngestNames::clockKeys(card);
    EXPECT_EQ(keys.count("A"), 305);
    EXPECT_EQ(keys.count("B"), 20);
    EXPECT_EQ(IngestNames::clockKeys({shot("X100V", ""), shot("Z 6", "")}), QStringList({"X100V", "Z 6"}));
    EXPECT_TRUE(IngestNames::clockKeys({}).isEmpty());
}

// A value of the right type is read back first, so the empty results that follow come from the
// wrong types.
TEST_F(NamingRules, rememberedBatchesNotesAndSpeedReadWrongTypesAsUnset)
{
    Defaults &store = Defaults::standard();
    store.setValue("unfinishedBatches", QVariantMap{{"/p|Day 1", "03"}});
    EXPECT_EQ(IngestModel::unfinishedBatches(), (QMap<QString, QString>{{"/p|Day 1", "03"}}));
    struct Case
    {
        const char *name;
        QVariant batches;
        QVariant speed;
    };
    // Nothing is converted: the text "200" is not taken as a speed, which falls back to 120. A
    // single number among the dictionary's values is enough to make all of it read as unset.
    const Case cases[] = {
        {"texts", QString("03"), QString("200")},
        {"a dictionary with a number in it", QVariantMap{{"/p|Day 1", qint64(3)}}, true},
        {"a list", QVariantList{"03"}, QVariantList{200}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        store.setValue("unfinishedBatches", c.batches);
        store.setValue("ingestSpeedMBs", c.speed);
        EXPECT_TRUE(IngestModel::unfinishedBatches().isEmpty());
        EXPECT_EQ(IngestRunner::speed(), 120.0);
        EXPECT_EQ(store.value("unfinishedBatches"), c.batches) << "read, never overwritten";
    }
    store.setValue("ingestSpeedMBs", 87.5);
    EXPECT_EQ(IngestRunner::speed(), 87.5);

    QStringList notes;
    for (int i = 1; i <= 13; ++i)
        notes << QString("note %1").arg(i);
    // Thirteen notes go in and the first twelve are stored in their order, so the thirteenth is
    // dropped.
    IngestModel::setRecentNotes(notes);
    EXPECT_EQ(store.stringListValue("batchNotesRecent"), notes.mid(0, 12));
}

// A project of 10 and 11 June, and a wedding season with a shoot on 10 June and one of
// three days from 20 June, in a zone whose clocks go back on 27 October.
TEST_F(NamingRules, offDateDefaultsAcrossADaylightSavingChange)
{
    // Must come before the dates below, which are built as local midnights and take their offsets
    // from this zone.
    const ScopedTimeZone zone("Europe/Berlin");
    const auto local = [](int month, int day) { return QDateTime(QDate(2024, month, day), QTime(0, 0)); };
    Project event;
    event.firstDay = local(6, 10);
    event.days = 2;
    Project autumn;
    autumn.firstDay = local(10, 26);
    autumn.days = 2; // 26 and 27 October: the second day has 25 hours
    Project wedding;
    wedding.wedding = true;
    // The first shoot leaves its days unset and counts as a single day: 11 June is the day after
    // it, and 12 June is already too far.
    wedding.shoots = QList<Project::Shoot>{{.date = local(6, 10)}, {.date = local(6, 20), .days = 3}};
    Project longShoot = wedding;
    longShoot.shoots = QList<Project::Shoot>{{.date = local(6, 10), .days = 9}};
    Project noShoots;
    noShoots.wedding = true;

    using Choice = IngestModel::OffDateChoice;
    struct Case
    {
        const char *name;
        // A reference, so the projects have to be declared before the table and outlive it.
        const Project &project;
        QString day;
        Choice choice;
    };
    // An event takes photos up to two days either side: for 10 and 11 June that is 8 to 13 June. A
    // wedding shoot takes one day either side, and its length is capped at five days: nine days
    // from 10 June end on 14 June, so 15 June is in and 16 June is out. Calendar days count, not
    // hours: midnight of 29 October is 49 hours after midnight of the 27th, so a limit of 48 hours
    // would miss it. Text that is no date, or a wedding without shoots, leaves the photo on the
    // card.
    const Case cases[] = {
        {"two days before", event, "2024-06-08", Choice::copyOpen},
        {"three days before", event, "2024-06-07", Choice::leave},
        {"two days after", event, "2024-06-13", Choice::copyOpen},
        {"three days after", event, "2024-06-14", Choice::leave},
        {"inside", event, "2024-06-11", Choice::copyOpen},
        {"not a date", event, "someday", Choice::leave},
        {"two days after the clocks went back", autumn, "2024-10-29", Choice::copyOpen},
        {"three days after the clocks went back", autumn, "2024-10-30", Choice::leave},
        {"two days before, before the change", autumn, "2024-10-24", Choice::copyOpen},
        {"wedding: the day before", wedding, "2024-06-09", Choice::copyOpen},
        {"wedding: the day after", wedding, "2024-06-11", Choice::copyOpen},
        {"wedding: two days after", wedding, "2024-06-12", Choice::leave},
        {"wedding: after the last day", wedding, "2024-06-23", Choice::copyOpen},
        {"wedding: two after the last day", wedding, "2024-06-24", Choice::leave},
        {"wedding: nine days count as five", longShoot, "2024-06-15", Choice::copyOpen},
        {"wedding: not as six", longShoot, "2024-06-16", Choice::leave},
        {"wedding without shoots", noShoots, "2024-06-10", Choice::leave},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IngestModel::defaultChoice(c.day, c.project), c.choice);
    }
}

// The exact wording matters where a text is also read back into a value, as with the contact
// sheets.
TEST(IngestModelOptionTexts, everyEnumerationListsItsCasesWithTheirTexts)
{
    using M = IngestModel;
    EXPECT_EQ(M::toString(M::OffDateChoice::leave), "Leave on card");
    EXPECT_EQ(M::toString(M::OffDateChoice::copy), "Copy, don't open");
    EXPECT_EQ(M::toString(M::OffDateChoice::copyOpen), "Copy and open");
    EXPECT_EQ(IngestOptions::toString(IngestOptions::TemplateSource::global), "Use Global Template");
    EXPECT_EQ(M::toString(M::SourceKind::folders), "Folders or Drives");
    EXPECT_EQ(IngestOptions::contactSheetsFromString("Open Contact Sheets during Ingest"),
              IngestOptions::ContactSheets::during);
    // A text that matches no choice gives no value instead of a default one.
    EXPECT_EQ(IngestOptions::contactSheetsFromString("never"), std::nullopt);
    EXPECT_EQ(IngestSettings::toString(IngestSettings::Filter::raw), "RAW only");
    EXPECT_EQ(IngestSettings::toString(IngestSettings::LockFilter::unlocked), "Copy Unlocked Photos Only");
    EXPECT_EQ(PMFolders::toString(PMFolders::CopyInto::datedNamed), "into dated folder then folder with name");
    EXPECT_EQ(PMFolders::toString(PMFolders::SourceStructure::keepNames), "keep separate source folder names only");
    EXPECT_EQ(IngestSettings::toString(IngestSettings::Layout::dated), "A dated folder (2026-08-29)");
}

} // namespace
