/*
 * Writes a PM6 preferences database into the home folder, runs PM6Importer over it, and compares
 * both the phrases it returns and the settings it leaves behind. run(false) fills in what isn't
 * set yet; run(true) also replaces existing settings, except the sequence number and the ingest
 * folder. The import writes to Defaults::standard() and the current ColorClasses, which outlive a
 * test, so the fixture clears the keys and restores the classes afterwards. A database must be
 * complete before run() is called, because the importer reads it during that call.
 */
#include "KorveloCore/Metadata/EditingAids/PM6Importer.h"

#include "KorveloCore/Metadata/EditingAids/PM6Settings.h"
#include "KorveloCore/Metadata/Templates/CodeReplacements.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "KorveloCore/Photos/ColorClasses.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/PM6Fixture.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using PM6Fixture::boolValue;
using PM6Fixture::byte;
using PM6Fixture::textValue;

// The position matters: the entry at index 0 is written as ColorClass1Label, and so on up to 8.
const QStringList classes = {"Red", "Yellow", "Green", "Blue", "Purple", "Cyan", "Brown", "Grey"};

// Every setting an import may write.
const QStringList importedKeys = {
    "colorClassNames", "syncColorClassLabel", "thumbnailLabels", "metadataTemplate", "singleKeyColorClass",
    "advanceWhen.tag", "advanceWhen.colorClass", "advanceWhen.rating", "wrapAround", "seqn", "infoText",
    "codeReplacementDelimiter", "printSettings", "slideShow", "ingestPrimary", "importedPM6"};

// Keys that aren't set are left out instead of appearing as invalid values, so comparing with an
// empty map proves that none of the listed settings was written.
QVariantMap storedValues()
{
    QVariantMap values;
    for (const QString &key : importedKeys)
        if (Defaults::standard().contains(key))
            values.insert(key, Defaults::standard().value(key));
    return values;
}

// Print and slide show settings are stored as one JSON text each. A missing record gives an empty
// object.
QJsonObject storedRecord(const QString &key)
{
    return QJsonDocument::fromJson(Defaults::standard().dataValue(key).value_or(QByteArray())).object();
}

// The value is also marked in apply, so the whole template, marks included, takes part in the
// comparison after its trip through xmp().
MetadataTemplate ratedTemplate(qint64 rating)
{
    MetadataTemplate rated;
    rated.values.insert("Headline", "Final");
    rated.apply.insert("Headline");
    rated.rating = rating;
    return rated;
}

// Photo Mechanic 6's preferences database where the importer looks for it, in the test's
// own home folder.
class PM6ImporterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Makes just the parent folder. The database file itself is left to each test, as its
        // absence is one of the cases.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(PM6Settings::defaultPath()).path()));
        m_classesBefore = ColorClasses::current();
    }

    void TearDown() override
    {
        // Deletes the whole Library folder, so these tests must run with a home folder that
        // belongs to them.
        QDir(QDir::homePath() + "/Library").removeRecursively();
        // A newly imported setting has to be added to importedKeys; otherwise it would stay set
        // for later tests and storedValues() wouldn't show it.
        for (const QString &key : importedKeys)
            Defaults::standard().remove(key);
        ColorClasses::setCurrent(m_classesBefore);
    }

    void writeDatabase(const QList<std::pair<QString, QByteArray>> &rows)
    {
        // A local object, so it is gone before the importer opens the same file.
        PM6Fixture::Database database(PM6Settings::defaultPath());
        database.createTable();
        for (const auto &[key, value] : rows)
            database.insert(key, value);
    }

    // Every preference the import reads.
    static QList<std::pair<QString, QByteArray>> everyPreference()
    {
        QList<std::pair<QString, QByteArray>> rows;
        // Preference names count from 1 and the list from 0, hence number - 1.
        for (int number = 1; number <= 8; ++number)
            rows.append({QStringLiteral("ColorClass%1Label").arg(number), textValue(classes.at(number - 1))});
        // The label count is 2 although three labels are given, so the third must not be imported.
        // Most values differ from those in setOwnSettings(), which lets a test tell an imported
        // value from a kept one.
        rows += {{"SynchColorClassAndLabel", boolValue(false)},
                 {"NumberOfThumbnailLabels", byte(128 + 2)},
                 {"ThumbnailLabelOne", textValue("{filename}")},
                 {"ThumbnailLabelTwo", textValue("{iso}")},
                 {"ThumbnailLabelThree", textValue("{lens}")},
                 {"IPTCStationeryPadXMP", textValue(ratedTemplate(3).xmp())},
                 {"SingleKeyShortcutsAreColorClassCentric", boolValue(false)},
                 {"PreviewAdvanceWhenTagged", boolValue(true)},
                 {"PreviewAdvanceWhenClassed", boolValue(false)},
                 {"PreviewAdvanceWhenRated", boolValue(true)},
                 {"PreviewPerformWrap", boolValue(true)},
                 {"SequenceString", textValue("0001")},
                 {"InfoVariableString", textValue("{filename} {iso}")},
                 {"CodeReplacementsDelimiter", byte(128 + '=')},
                 {"PrintContactSheetHeader", textValue("{folder} proofs")},
                 {"PrintContactSheetFooter", textValue("Page: {page}")},
                 {"PrintContactSheetThumbTitle", textValue("{caption}")},
                 {"SlideshowRenderTextEdit", textValue("{headline}")},
                 {"SlideshowDelaySecondsEdit", textValue("2.5")}};
        return rows;
    }

    // What the user set here before the import.
    static void setOwnSettings()
    {
        // advanceWhen.rating and advanceWhen.colorClass are left unset, so an import at launch has
        // gaps to fill among settings that must stay.
        Defaults &settings = Defaults::standard();
        settings.setValue("colorClassNames", QStringList{"A", "B", "C", "D", "E", "F", "G", "H"});
        settings.setValue("thumbnailLabels", QStringList{"{rating}"});
        settings.setValue("singleKeyColorClass", true);
        settings.setValue("advanceWhen.tag", false);
        settings.setValue("wrapAround", false);
        settings.setValue("infoText", "mine");
        settings.setValue("codeReplacementDelimiter", "#");
        settings.setValue("seqn", "A0042");
        settings.setValue("ingestPrimary", "/srv/photos");
        MetadataTemplate own;
        own.values.insert("City", "Leeds");
        own.apply.insert("City");
        MetadataTemplate::setGlobal(own);
    }

private:
    // Just a starting value; SetUp() replaces it with the classes in force before the test.
    ColorClasses m_classesBefore = ColorClasses::pm6Qel();
};

} // namespace

TEST_F(PM6ImporterTest, EveryPreferenceIsCarriedOverAndNamed)
{
    QTemporaryDir drive;
    // These folders must really exist, because the importer looks for the deepest existing folder
    // on the stored path.
    ASSERT_TRUE(QDir().mkpath(drive.filePath("Photos/2025/Job")));
    auto rows = everyPreference();
    // "Day 2" doesn't exist, so the search stops at Job, and two levels above that is Photos, the
    // value expected at the end.
    rows.append({"IngestPrimaryDestPath", textValue(drive.filePath("Photos/2025/Job/Day 2"))});
    writeDatabase(rows);

    const QStringList phrases = PM6Importer::run(true);

    EXPECT_EQ(PM6Importer::resultText(phrases),
              "Imported: colour classes (Red, Yellow, Green, Blue, Purple, Cyan, Brown, Grey); thumbnail label lines; "
              "Metadata Template (Rating 3 stars); number keys set ratings; auto-advance settings; {seqn} (0001); "
              "Info panel text; code replacement character (=code=); print and slide show text.");
    Defaults &settings = Defaults::standard();
    EXPECT_EQ(settings.stringListValue("colorClassNames"), classes);
    EXPECT_EQ(settings.boolValue("syncColorClassLabel"), false);
    // The classes in use must change along with the stored names, without a restart.
    EXPECT_EQ(ColorClasses::current().names(), classes);
    EXPECT_FALSE(ColorClasses::current().syncLabel());
    EXPECT_EQ(settings.stringListValue("thumbnailLabels"), QStringList({"{filename}", "{iso}"}));
    EXPECT_EQ(MetadataTemplate::global(), ratedTemplate(3));
    EXPECT_EQ(settings.boolValue("singleKeyColorClass"), false);
    EXPECT_EQ(settings.boolValue("advanceWhen.tag"), true);
    EXPECT_EQ(settings.boolValue("advanceWhen.colorClass"), false);
    EXPECT_EQ(settings.boolValue("advanceWhen.rating"), true);
    EXPECT_EQ(settings.boolValue("wrapAround"), true);
    EXPECT_EQ(settings.stringValue("seqn"), "0001");
    EXPECT_EQ(settings.stringValue("infoText"), "{filename} {iso}");
    EXPECT_EQ(CodeReplacements::shared().delimiter(), "=");
    // Columns, rows and the switches have no preference in the database and take their defaults.
    // The footer loses its colon: "Page: {page}" becomes "Page {page}".
    EXPECT_EQ(storedRecord("printSettings"),
              QJsonObject({{"proofs", false}, {"columns", 4}, {"rows", 5}, {"caption", "{caption}"},
                           {"header", "{folder} proofs"}, {"footer", "Page {page}"}, {"applyCrop", true}}));
    // The delay is text in the database and must arrive as the number 2.5.
    EXPECT_EQ(storedRecord("slideShow"),
              QJsonObject({{"seconds", 2.5}, {"waitForSpace", false}, {"loop", true}, {"shuffle", false},
                           {"fade", true}, {"applyCrop", true}, {"text", "{headline}"}}));
    // Checked through the setting alone, as the sentence above has no phrase for the ingest
    // folder.
    EXPECT_EQ(settings.stringValue("ingestPrimary"), drive.filePath("Photos"));
    EXPECT_TRUE(PM6Importer::imported());
}

TEST_F(PM6ImporterTest, AnEmptyTableStillCountsAsFound)
{
    writeDatabase({});
    // These two phrases come back even with no rows, which keeps the list from being empty; an
    // empty list means that nothing was found.
    EXPECT_EQ(PM6Importer::resultText(PM6Importer::run(true)),
              "Imported: auto-advance settings; print and slide show text.");
    // The flag is the only thing stored: defaults aren't written for preferences that are missing.
    EXPECT_EQ(storedValues(), QVariantMap({{"importedPM6", true}}));
}

TEST_F(PM6ImporterTest, PreferencesMissingDamagedLockedOrOfAnotherLayoutChangeNothing)
{
    const struct
    {
        const char *name;
        // Returns the database when it has to stay open during the import, and null when the file
        // alone, or its absence, makes the case.
        std::function<std::unique_ptr<PM6Fixture::Database>()> make;
    } cases[] = {
        {"missing", [] { return nullptr; }},
        {"not a database",
         [] {
             // The file exists but has no database header, so it fails when it is read, not when
             // it is looked for.
             TestFiles::put(PM6Settings::defaultPath(), QByteArray(4096, 'x'));
             return nullptr;
         }},
        {"another layout",
         [] {
             PM6Fixture::Database database(PM6Settings::defaultPath());
             // A valid database that can be opened and queried, but without the key_value table.
             database.exec("create table settings (name text, data blob)");
             return nullptr;
         }},
        {"locked by Photo Mechanic",
         [] {
             auto database = std::make_unique<PM6Fixture::Database>(PM6Settings::defaultPath());
             database->createTable();
             database->insert("PreviewPerformWrap", boolValue(true));
             // The transaction is never committed, so the lock lasts as long as this connection
             // does and the importer can't read the row inserted before it.
             database->exec("begin exclusive");
             database->exec("insert into key_value values ('InfoVariableString', x'070161')");
             return database;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left a file, and "missing" as well as the new tables need a
        // clean start.
        QFile::remove(PM6Settings::defaultPath());
        // Must live until the end of the loop body; letting it go earlier would release the lock
        // before run() is called.
        const auto holder = c.make();
        EXPECT_EQ(PM6Importer::run(true), QStringList());
        EXPECT_EQ(PM6Importer::resultText({}), "Photo Mechanic 6's settings weren't found.");
        // Not even importedPM6 is set, unlike with an empty table.
        EXPECT_EQ(storedValues(), QVariantMap());
    }
}

TEST_F(PM6ImporterTest, AtLaunchWhatIsSetHereIsKeptAndTheButtonReplacesAllButTheNumberAndDestination)
{
    QTemporaryDir drive;
    // The path exists in full and would give the folder "a", so a kept "/srv/photos" is due to the
    // user's own value and not to an unusable path.
    ASSERT_TRUE(QDir().mkpath(drive.filePath("a/b/c")));
    auto rows = everyPreference();
    rows.append({"IngestPrimaryDestPath", textValue(drive.filePath("a/b/c"))});
    writeDatabase(rows);
    setOwnSettings();
    // Taken before the first import, so each setting the user made can be compared one by one,
    // whatever else the import adds.
    const QVariantMap own = storedValues();

    PM6Importer::run(false);
    QVariantMap kept = storedValues();
    for (auto it = own.begin(); it != own.end(); ++it)
        EXPECT_EQ(kept.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(kept.value("advanceWhen.rating"), QVariant(true)) << "an unset setting is still filled";

    // The same database again, now replacing. It starts from what the launch import left, and the
    // values from setOwnSettings() are still in place.
    const QStringList phrases = PM6Importer::run(true);
    // The sequence number is kept, so it must not be announced as imported either.
    EXPECT_FALSE(phrases.join(';').contains("{seqn}"));
    EXPECT_EQ(Defaults::standard().stringValue("seqn"), "A0042");
    EXPECT_EQ(Defaults::standard().stringValue("ingestPrimary"), "/srv/photos");
    EXPECT_EQ(Defaults::standard().stringListValue("colorClassNames"), classes);
    EXPECT_EQ(Defaults::standard().stringValue("infoText"), "{filename} {iso}");
    EXPECT_EQ(MetadataTemplate::global(), ratedTemplate(3));
}

TEST_F(PM6ImporterTest, UnusablePreferencesAreSkippedOneByOne)
{
    QList<std::pair<QString, QByteArray>> rows;
    for (int number = 1; number <= 7; ++number)
        rows.append({QStringLiteral("ColorClass%1Label").arg(number), textValue(classes.at(number - 1))});
    // One unusable label is enough to drop all eight class names. "ABC" has no digits to count
    // with, "soon" isn't a number of seconds, and the letter x isn't taken as a delimiter. The
    // template between them is sound and must still come through.
    rows += {{"ColorClass8Label", textValue("(undefined)")},
             {"IPTCStationeryPadXMP", textValue(ratedTemplate(1).xmp())},
             {"SequenceString", textValue("ABC")},
             {"SlideshowDelaySecondsEdit", textValue("soon")},
             {"CodeReplacementsDelimiter", byte(128 + 'x')}};
    writeDatabase(rows);
    // The switches are the reverse of the defaults seen in the first test, so writing a default
    // record over this one would show.
    Defaults::standard().setValue("slideShow", QJsonDocument(QJsonObject{{"seconds", 7.0}, {"waitForSpace", true},
                                                                         {"loop", false}, {"shuffle", true},
                                                                         {"fade", false}, {"applyCrop", false},
                                                                         {"text", "x"}})
                                                   .toJson(QJsonDocument::Compact));
    // Kept as raw bytes, so the comparison at the end also catches a rewrite that merely formats
    // the same values differently.
    const QByteArray slideShow = *Defaults::standard().dataValue("slideShow");

    // The template is the one usable preference here; the other two phrases appear for an empty
    // table too. One star is written in the singular.
    EXPECT_EQ(PM6Importer::resultText(PM6Importer::run(true)),
              "Imported: Metadata Template (Rating 1 star); auto-advance settings; print and slide show text.");
    EXPECT_FALSE(Defaults::standard().contains("colorClassNames"));
    EXPECT_FALSE(Defaults::standard().contains("seqn"));
    EXPECT_FALSE(Defaults::standard().contains("printSettings")) << "no print text, no record of defaults";
    EXPECT_EQ(Defaults::standard().dataValue("slideShow"), slideShow);
}

TEST_F(PM6ImporterTest, TheDestinationIsTwoLevelsAboveTheDeepestFolderThatExistsButNeverTheRootOrADrivesFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir().mkpath(root.filePath("Work/Photos")));
    // In the first case Work/Photos is the deepest folder that exists, and two levels up is the
    // temporary folder. The second names that folder directly and gets the same answer. The others
    // store nothing: they would end at the root or a drive's folder, or they don't start at the
    // root at all.
    const struct
    {
        QString path;
        std::optional<QString> stored;
    } cases[] = {
        {root.filePath("Work/Photos/2025/Job"), root.path()},
        {root.filePath("Work/Photos"), root.path()},
        {"/usr/share/no-such-folder/Job", std::nullopt},         // two levels above /usr/share: the root
        {"/Volumes/Work/Photos/2025/Job", std::nullopt},         // a drive not plugged in
        {"/no-such-folder/Photos/2025/Job", std::nullopt},       // nothing below the root exists
        {"relative/Photos/2025/Job", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // A destination that is already set is kept even by run(true), so the value from the
        // previous case would hide the result of this one.
        Defaults::standard().remove("ingestPrimary");
        QFile::remove(PM6Settings::defaultPath());
        writeDatabase({{"IngestPrimaryDestPath", textValue(c.path)}});
        PM6Importer::run(true);
        // stringValue() gives nullopt for an unset key, so the refused paths are checked as not
        // stored, which differs from stored but empty.
        EXPECT_EQ(Defaults::standard().stringValue("ingestPrimary"), c.stored);
    }
}
