/*
 * Checks that the folder-ingest settings survive a round trip through a binary property list, and
 * how stored values reach a model's options. The tests write to the shared Defaults store, take or
 * build a snapshot, then look at both ends: the store through currentPMSettings and the model
 * through its option getters. Order matters, because a model's reload also migrates the older
 * folder sequence keys, so a test that needs those keys untouched makes no model. The remaining
 * tests cover blobs that are refused, values that cannot be used and the migration itself.
 */
#include "tests/Korvelo/IngestModel/IngestModelFixture.h"

#include "KorveloCore/Support/PropertyList.h"

#include <QtEndian>

namespace {

// Every key of the folder-ingest set with a value that is not its default, of the type it
// is stored as.
QVariantMap everyKeySet()
{
    // The two older keys, ingestPMFolderSeqOn and ingestPMFolderSeq, are left out: the migration
    // turns them into ingestPMFolderSeqText, so a map holding them might not match the store once
    // a model has loaded. The sequence text is set and the folder name already holds {iseq}, which
    // leaves the migration nothing to do here.
    return {
        {"ingestPMStructure", "preserve all source directories"},
        {"ingestPMCopyInto", "into folder with name"},
        {"ingestPMFolderName", "Job {date}{iseq}"},
        {"ingestPMFolderSeqText", "007"},
        {"ingestPMMerge", false},
        {"ingestPMDiskFolderSeveral", true},
        {"ingestPMMinRating", qint64(3)},
        {"ingestPMLock", "Copy Locked Photos Only"},
        {"ingestPMRename", true},
        {"ingestPMSecondary", false},
        {"ingestPMSheets", "Never open Contact Sheets"},
        {"ingestPMSheetsBackground", true},
        {"ingestPMAuto", true},
        {"ingestPrimary", "/srv/photos/Jobs"},
        {"ingestBackup", "/srv/backup/Jobs"},
        {"ingestTemplate", "{date}_{original}"},
        {"ingestFilter", "RAW only"},
        {"ingestIncremental", false},
        {"ingestIncrementalHistory", true},
        {"ingestEject", true},
        {"ingestApplyTemplate", true},
        {"ingestPrepareStacks", false},
        {"ingestPMPhotoDates", true},
        {"ingestTemplateSource", "Use Global Template"},
        {"ingestLocalTemplate", QByteArray("{\"fields\":{}}")},
    };
}

// Adds to what is stored: a key missing from the map keeps its old value, whereas writePMSettings
// removes it.
void store(const QVariantMap &values)
{
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        Defaults::standard().setValue(value.key(), value.value());
}

// A binary property list whose top object is an empty array: well formed, no dictionary.
QByteArray arrayPropertyList()
{
    // The header fills bytes 0 to 7, the one object sits at 8, the offset table at 9 and the
    // trailer at 10 to 41. The three numbers in the trailer must agree with these positions, or
    // the list would be refused as damaged and not for its top object.
    QByteArray bytes("bplist00");
    bytes.append(char(0xA0)); // an array of no elements, at offset 8
    bytes.append(char(8));    // the offset table: one one-byte offset
    QByteArray trailer(32, '\0');
    trailer[6] = 1; // offset size
    trailer[7] = 1; // object reference size
    qToBigEndian<quint64>(1, trailer.data() + 8);  // objects
    qToBigEndian<quint64>(0, trailer.data() + 16); // top object
    qToBigEndian<quint64>(9, trailer.data() + 24); // offset table's offset
    return bytes + trailer;
}

using SettingsSnapshot = IngestModelFixture;

TEST_F(SettingsSnapshot, restoringPutsBackEveryKeyAsTakenAndTheOptionsFollow)
{
    store(everyKeySet());
    IngestModel model;
    const std::optional<QByteArray> data = IngestOptions::ingestSnapshotData();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->startsWith("bplist00"));
    // Read after the model is made, so the comparison also shows that loading the options left the
    // stored values alone.
    const QVariantMap taken = IngestOptions::currentPMSettings();
    ASSERT_EQ(taken, everyKeySet());

    // The changes go two ways: three through the model's setters and one straight to the store, so
    // the restore has to replace changed values and put back a missing key.
    model.options().setPmRename(false);
    model.options().setPrimary("/elsewhere");
    model.options().setPmContactSheets(IngestModel::ContactSheets::during);
    Defaults::standard().remove("ingestPMMinRating");

    ASSERT_TRUE(model.options().restoreSnapshot(*data));
    EXPECT_EQ(IngestOptions::currentPMSettings(), taken);
    // The store matching is not enough; the getters show that the model took up the restored
    // values too.
    EXPECT_TRUE(model.options().pmRename());
    EXPECT_EQ(model.options().primary(), "/srv/photos/Jobs");
    EXPECT_EQ(model.options().pmContactSheets(), IngestModel::ContactSheets::never);
    EXPECT_EQ(model.options().pmMinRating(), 3);
    EXPECT_EQ(model.options().templateSource(), IngestModel::TemplateSource::global);
}

TEST_F(SettingsSnapshot, allTwentySevenKeysAndTheirTypesCrossAPropertyList)
{
    QVariantMap all = everyKeySet();
    // No model is made in this test, since a reload would run the migration on these two keys. The
    // negative number checks that the sign survives the encoding.
    all.insert("ingestPMFolderSeqOn", true);
    all.insert("ingestPMFolderSeq", qint64(-2));
    // Guards the map itself: 25 keys from everyKeySet and these two make 27, so a key added to
    // pmKeys fails here until it gets a value above.
    ASSERT_EQ(all.size(), IngestOptions::pmKeys().size());
    store(all);
    const std::optional<QVariantMap> decoded = PropertyList::decodeBinary(*IngestOptions::ingestSnapshotData());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, all);
    IngestOptions::writePMSettings({});
    EXPECT_TRUE(IngestOptions::currentPMSettings().isEmpty()) << "an empty snapshot removes every key";
    IngestOptions::writePMSettings(*decoded);
    EXPECT_EQ(IngestOptions::currentPMSettings(), all);
}

TEST_F(SettingsSnapshot, keysTheSnapshotLacksAreRemovedAndOthersIgnored)
{
    IngestModel model;
    const QByteArray data = *PropertyList::encodeBinary(
        {{"ingestPMRename", true}, {"ingestLive", true}, {"somethingElse", "x"}});
    // Stored after the snapshot is built, so each key the snapshot lacks has a value that the
    // restore must clear.
    store(everyKeySet());
    ASSERT_TRUE(model.options().restoreSnapshot(data));
    // The folder sequence comes back through the migration that every reload runs.
    EXPECT_EQ(IngestOptions::currentPMSettings(),
              (QVariantMap{{"ingestPMRename", true}, {"ingestPMFolderSeqText", "01"}}));
    EXPECT_FALSE(Defaults::standard().contains("ingestLive"));
    EXPECT_FALSE(Defaults::standard().contains("somethingElse"));
    // The stored values were the opposite (merge false, several true, a primary path), so these
    // defaults can only come from the keys having been removed.
    EXPECT_TRUE(model.options().pmMergeDisks());
    EXPECT_FALSE(model.options().pmDiskFolderOnlyForSeveral());
    EXPECT_EQ(model.options().primary(), "");
}

TEST_F(SettingsSnapshot, aBlobThatIsNoDictionaryChangesNothing)
{
    store(everyKeySet());
    IngestModel model;
    const QVariantMap before = IngestOptions::currentPMSettings();
    struct Case
    {
        const char *name;
        QByteArray data;
    };
    // Each blob stops at a different point: the first three lack the binary header, the array is a
    // valid list of the wrong kind, and the last keeps its header but at 20 bytes cannot hold the
    // 32-byte trailer.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("ingestPMRename=1")},
        {"a property list as XML", QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>")},
        {"a binary list of an array", arrayPropertyList()},
        {"cut short", PropertyList::encodeBinary({{"ingestPMRename", false}})->left(20)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(model.options().restoreSnapshot(c.data));
        EXPECT_EQ(IngestOptions::currentPMSettings(), before);
        // The shortened blob was encoded with ingestPMRename false, so a partial restore would
        // show here.
        EXPECT_TRUE(model.options().pmRename());
    }
}

TEST_F(SettingsSnapshot, aValueOfTheWrongTypeReadsAsTheDefaultAndStaysStored)
{
    // Read loosely, each value would mean the opposite of its default. The first two have the
    // wrong type for a switch; the third is a string, but not the stored wording, "Never open
    // Contact Sheets".
    Defaults::standard().setValue("ingestPMMerge", qint64(0));
    Defaults::standard().setValue("ingestIncremental", "no");
    Defaults::standard().setValue("ingestPMSheets", "never");
    IngestModel model;
    model.options().reload();
    EXPECT_TRUE(model.options().pmMergeDisks());
    EXPECT_TRUE(model.options().incremental());
    EXPECT_EQ(model.options().pmContactSheets(), IngestModel::ContactSheets::after);
    EXPECT_EQ(Defaults::standard().value("ingestPMMerge"), QVariant(qint64(0)));
    EXPECT_EQ(Defaults::standard().value("ingestIncremental"), QVariant("no"));
    EXPECT_EQ(Defaults::standard().value("ingestPMSheets"), QVariant("never"));
    model.options().setPmMergeDisks(false);
    EXPECT_EQ(Defaults::standard().boolValue("ingestPMMerge"), false) << "until the user changes the option";
}

TEST_F(SettingsSnapshot, theFolderSequenceMigratesOnce)
{
    struct Case
    {
        const char *name;
        QVariantMap stored;
        QVariantMap migrated;
    };
    // The number is padded to two digits, so 5 becomes 05 and 123 stays, and with no number the
    // text is 01. The switch adds {iseq} to the folder name unless it has the token in either
    // case, as {ISEQ} does. The old keys are gone afterwards.
    const Case cases[] = {
        {"a fresh user", {}, {{"ingestPMFolderSeqText", "01"}}},
        {"a number alone", {{"ingestPMFolderSeq", qint64(5)}}, {{"ingestPMFolderSeqText", "05"}}},
        {"a large number", {{"ingestPMFolderSeq", qint64(123)}}, {{"ingestPMFolderSeqText", "123"}}},
        {"switched on",
         {{"ingestPMFolderSeqOn", true}, {"ingestPMFolderName", "Job {date}"}},
         {{"ingestPMFolderSeqText", "01"}, {"ingestPMFolderName", "Job {date}{iseq}"}}},
        {"a token already there",
         {{"ingestPMFolderSeqOn", true}, {"ingestPMFolderSeq", qint64(7)}, {"ingestPMFolderName", "Job {ISEQ}"}},
         {{"ingestPMFolderSeqText", "07"}, {"ingestPMFolderName", "Job {ISEQ}"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole set, so nothing migrated in the previous case leaks into this one.
        IngestOptions::writePMSettings(c.stored);
        IngestOptions::migrateFolderSequence();
        EXPECT_EQ(IngestOptions::currentPMSettings(), c.migrated);
        IngestOptions::migrateFolderSequence();
        EXPECT_EQ(IngestOptions::currentPMSettings(), c.migrated) << "a second run changes nothing";
    }
}

} // namespace
