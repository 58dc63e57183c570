/*
 * Checks how saved preferences are read from a SQLite file and decoded. The fixture's tests write
 * a database to disk, load it, and compare either the decoded values or the reason given for
 * refusing it. The remaining tests skip the database and fill the raw map by hand, so that they
 * exercise only the decoding of tagged byte strings and the settings derived from them. Databases
 * go through a temporary copy, so the fixture also watches the temporary folder for leftovers
 * after each test.
 */
#include "KorveloCore/Metadata/EditingAids/PM6Settings.h"

#include "tests/support/PM6Fixture.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>


namespace {

using Reason = PM6Settings::LoadError::Reason;

using PM6Fixture::byte;
using PM6Fixture::Database;
using PM6Fixture::textValue;

// Gives each test a folder for its database and a second, empty one that stands in for the
// system's temporary folder. Both are members, so they are created before SetUp changes TMPDIR and
// removed after TearDown has put it back.
class PM6Database : public testing::Test
{
protected:
    void SetUp() override
    {
        m_previousTemp = qgetenv("TMPDIR");
        // On Unix, Qt takes its temporary path from TMPDIR, so a copy made there during a load
        // lands in a folder that holds nothing else and can be checked at the end.
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    }
    void TearDown() override
    {
        // The copy is gone however the read ended.
        EXPECT_TRUE(QDir(temporary.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        // Without this, later tests in the same process would use a temporary folder that is
        // deleted along with this fixture.
        qputenv("TMPDIR", m_previousTemp);
    }

    QString path() const { return folder.filePath("prefs.prefsdb"); }

    // Creates the key and value table at path() and hands back the open connection, so the
    // caller's scope decides when it closes. No file with that table may be there yet, since the
    // statement has no "if not exists".
    std::unique_ptr<Database> settingsDatabase()
    {
        auto database = std::make_unique<Database>(path());
        database->exec("create table key_value (key text, value blob)");
        return database;
    }

    // Gives the reason a load was refused. A load that succeeds is recorded as a failure, and the
    // value then returned is one that no test here expects, so the caller's comparison fails as
    // well.
    Reason failureOf(const QString &file)
    {
        try {
            PM6Settings::load(file);
        } catch (const PM6Settings::LoadError &error) {
            EXPECT_FALSE(error.sentence().isEmpty());
            return error.reason();
        }
        ADD_FAILURE() << "loaded";
        return Reason::Unreadable;
    }

    QTemporaryDir folder;
    QTemporaryDir temporary;

private:
    QByteArray m_previousTemp;
};

} // namespace

TEST_F(PM6Database, ReadsTheTable)
{
    {
        // The inner scope closes the connection before the load, so this test reads a database at
        // rest. The live case has a test of its own.
        auto database = settingsDatabase();
        database->insert(QStringLiteral("Name"), textValue("first"));
        database->insert(QStringLiteral("Flag"), byte(2));
        // A row without a key has nothing to be stored under, and the two rows without a usable
        // value below are dropped too rather than kept as empty entries.
        database->insert(std::nullopt, byte(1));
        database->insert(QStringLiteral("Empty"), QByteArray());
        database->insert(QStringLiteral("Null"), std::nullopt);
        database->insert(QStringLiteral("Name"), textValue("second"));
    }
    const PM6Settings settings = PM6Settings::load(path());
    // Of six rows, three are dropped and the two for "Name" share one entry, which leaves "Name"
    // and "Flag". The row inserted later wins.
    EXPECT_EQ(settings.raw.size(), 2);
    EXPECT_EQ(settings.string("Name"), QStringLiteral("second"));
    EXPECT_EQ(settings.boolValue("Flag"), true);
}

// What Photo Mechanic has committed is read, even while it holds an open write or keeps
// recent writes only in its write-ahead log, and the database itself is left alone.
TEST_F(PM6Database, LiveDatabaseIsCopiedConsistently)
{
    auto database = settingsDatabase();
    // In this mode commits go to a separate log file first, so copying the main file alone would
    // miss them.
    database->exec("pragma journal_mode=wal");
    // Turns off automatic checkpoints, so "Committed" stays in the log while the load runs instead
    // of being moved into the main file.
    database->exec("pragma wal_autocheckpoint=0");
    database->insert(QStringLiteral("Committed"), textValue("yes"));
    // Takes the write lock and leaves the transaction open. "Pending" is therefore uncommitted
    // during the load and must not show up in the result.
    database->exec("begin immediate");
    database->insert(QStringLiteral("Pending"), textValue("no"));

    // Taken after the writes, so a difference found later can come only from the load, for example
    // if it checkpointed the log into the main file.
    const QByteArray before = TestFiles::contents(path());

    const PM6Settings settings = PM6Settings::load(path());
    EXPECT_EQ(settings.string("Committed"), QStringLiteral("yes"));
    EXPECT_FALSE(settings.raw.contains("Pending"));

    EXPECT_EQ(TestFiles::contents(path()), before);
    database->exec("commit");
}

TEST_F(PM6Database, UnusableDatabasesAreExplained)
{
    EXPECT_EQ(failureOf(folder.filePath("missing.prefsdb")), Reason::Missing);

    // Two pages' worth of one repeated byte have no SQLite header, so this is damage and not a
    // database lacking the table.
    TestFiles::put(path(), QByteArray(8192, '\x5A'));
    EXPECT_EQ(failureOf(path()), Reason::Damaged);

    // SQLite accepts a file of no bytes as an empty database. It opens without error but has no
    // table, which gives a different reason from the garbage above.
    TestFiles::put(path(), QByteArray());
    EXPECT_EQ(failureOf(path()), Reason::NotSettings);

    QFile::remove(path());
    // The unnamed Database is destroyed at the end of the statement, so the connection is closed
    // before the load.
    Database(path()).exec("create table other (key text, value blob)");
    EXPECT_EQ(failureOf(path()), Reason::NotSettings);

    QFile::remove(path());
    // The table has the right name but neither of the two columns needed, so the name alone is not
    // enough.
    Database(path()).exec("create table key_value (name text)");
    EXPECT_EQ(failureOf(path()), Reason::NotSettings);

    // A damaged table page: the header is fine, the rows are not.
    QFile::remove(path());
    {
        // Fifty rows of over 100 bytes exceed 5000 bytes, more than one 4096-byte page holds, so
        // the table spreads over several pages.
        auto database = settingsDatabase();
        for (int i = 0; i < 50; ++i)
            database->insert(QStringLiteral("Key%1").arg(i), textValue(QString(100, 'x')));
    }
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Guards the offset used next: with more than 8192 bytes there is a whole second page to
    // overwrite.
    ASSERT_GT(file.size(), 8192);
    // With 4096-byte pages this is the start of page two, where the table begins. The header and
    // schema on page one stay intact, so the damage shows only once rows are read.
    file.seek(4096);
    file.write(QByteArray(64, '\xFF'));
    file.close();
    EXPECT_EQ(failureOf(path()), Reason::Damaged);
}

// Each would read without end or fill memory if it were read as the table.
TEST_F(PM6Database, OnlyAStoredTableIsReadAndOnlyWithinBounds)
{
    // The row case makes 100001 rows, one past a hundred thousand, each with a single byte. The
    // byte case has only two rows, but each value is 32 MiB, 64 MiB together. Each limit is thus
    // tested without the other being strained.
    const struct
    {
        const char *name;
        const char *sql;
    } rows[] = {
        {"a view that never ends",
         "create view key_value as with recursive n(i) as (select 1 union all select i + 1 from n)"
         " select 'Key' || i as key, zeroblob(1000) as value from n"},
        {"a virtual table", "create virtual table key_value using fts5(key, value)"},
        {"too many rows",
         "create table key_value (key text, value blob);"
         " insert into key_value with recursive n(i) as (select 1 union all select i + 1 from n where i < 100001)"
         " select 'Key' || i, x'02' from n"},
        {"too many bytes",
         "create table key_value (key text, value blob);"
         " insert into key_value values ('One', zeroblob(33554432)), ('Two', zeroblob(33554432))"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each statement creates key_value anew, which would fail if the previous case's file were
        // still there.
        QFile::remove(path());
        Database(path()).exec(row.sql);
        EXPECT_EQ(failureOf(path()), Reason::NotSettings);
    }

    QFile::remove(path());
    { auto database = settingsDatabase(); }
    // The table itself has the right columns and no rows; what is out of bounds is the file, now
    // 300 MiB long.
    ASSERT_TRUE(QFile::resize(path(), 300LL * 1024 * 1024)); // sparse: no real bytes written
    EXPECT_EQ(failureOf(path()), Reason::NotSettings);
}

// Walks through the stored forms. A lone byte of 1 or 2 is a boolean, a lone byte from 128 up is
// an integer offset by 128, a leading 7 marks text with its length, and a leading 4 marks a
// double. A value of another form gives nullopt rather than a converted guess.
TEST(PM6Settings, ValueForms)
{
    PM6Settings settings;
    // Literals holding zero bytes need an explicit size, or they would end at the first one.
    // "ShortText" is split in two because a, b and c are hex digits and would otherwise be read as
    // part of the \x05 escape.
    settings.raw = {
        {"False", byte(1)},          {"True", byte(2)},         {"Three", byte(3)},
        {"LongTrue", byte(2) + "x"}, {"Int0", byte(128)},       {"Int127", byte(255)},
        {"Byte127", byte(127)},      {"Text", textValue("Café")}, {"TagOnly", byte(7)},
        {"Undefined", textValue("(undefined)")},
        {"Long", textValue(QString(300, 'a'))},
        {"ShortText", QByteArray("\x07\x05" "abc", 5)},
        {"EndsInNumber", QByteArray("\x07\x80", 2)},
        {"NotUtf8", QByteArray("\x07\x02\xC3\x28", 4)},
        {"Double", QByteArray("\x04\x00\x00\x00\x00\x00\x00\xF8\x3F", 9)},
        {"ShortDouble", QByteArray("\x04\x00\x00", 3)},
    };
    EXPECT_EQ(settings.boolValue("False"), false);
    EXPECT_EQ(settings.boolValue("True"), true);
    EXPECT_EQ(settings.boolValue("Three"), std::nullopt);
    // The first byte alone would mean true, but the extra byte after it makes the value no
    // boolean.
    EXPECT_EQ(settings.boolValue("LongTrue"), std::nullopt);
    EXPECT_EQ(settings.boolValue("Missing"), std::nullopt);
    EXPECT_EQ(settings.intValue("Int0"), 0);
    // 255 - 128 = 127, the largest integer a single byte can hold in this form. The byte 127
    // itself lacks the high bit and is no integer.
    EXPECT_EQ(settings.intValue("Int127"), 127);
    EXPECT_EQ(settings.intValue("Byte127"), std::nullopt);
    EXPECT_EQ(settings.string("Text"), QStringLiteral("Café"));
    EXPECT_EQ(settings.string("Long"), QString(300, 'a'));
    // string() reports a bare text tag as present but empty, while text() treats both an empty
    // string and "(undefined)" as no value.
    EXPECT_EQ(settings.string("TagOnly"), QString());
    EXPECT_EQ(settings.text("TagOnly"), std::nullopt);
    EXPECT_EQ(settings.string("Undefined"), QStringLiteral("(undefined)"));
    EXPECT_EQ(settings.text("Undefined"), std::nullopt);
    EXPECT_EQ(settings.text("Text"), QStringLiteral("Café"));
    // The length says 5 but only three bytes follow, so the text is refused instead of being cut
    // short.
    EXPECT_EQ(settings.string("ShortText"), std::nullopt);
    EXPECT_EQ(settings.string("EndsInNumber"), QString());
    // 0xC3 opens a two-byte UTF-8 sequence and 0x28 cannot continue it.
    EXPECT_EQ(settings.string("NotUtf8"), std::nullopt);
    EXPECT_EQ(settings.string("True"), std::nullopt);
    // The eight bytes are little-endian, so they read as 0x3FF8000000000000, which is 1.5.
    EXPECT_EQ(settings.doubleValue("Double"), 1.5);
    EXPECT_EQ(settings.doubleValue("ShortDouble"), std::nullopt);
}

// Works on one settings object from start to end. Each insert replaces the earlier value under its
// key, so the order of the steps matters.
TEST(PM6Settings, DerivedSettings)
{
    PM6Settings settings;
    EXPECT_EQ(settings.codeDelimiter(), std::nullopt);
    EXPECT_EQ(settings.colorClassNames(), std::nullopt);
    EXPECT_EQ(settings.thumbnailLabels(), QStringList());
    EXPECT_EQ(settings.metadataTemplate(), std::nullopt);

    // '=' is 61, stored as the integer byte 189. The letter x is stored just as correctly but is
    // refused as a delimiter, and a plain 61 is refused because it is not in the integer form.
    settings.raw.insert("CodeReplacementsDelimiter", byte(128 + '='));
    EXPECT_EQ(settings.codeDelimiter(), QStringLiteral("="));
    settings.raw.insert("CodeReplacementsDelimiter", byte(128 + 'x'));
    EXPECT_EQ(settings.codeDelimiter(), std::nullopt);
    settings.raw.insert("CodeReplacementsDelimiter", byte('='));
    EXPECT_EQ(settings.codeDelimiter(), std::nullopt);

    for (int number = 1; number <= 8; ++number)
        settings.raw.insert(QStringLiteral("ColorClass%1Label").arg(number), textValue(QStringLiteral("Class %1").arg(number)));
    EXPECT_EQ(settings.colorClassNames()->at(7), QStringLiteral("Class 8"));
    // One label without a value is enough to give up the whole list, so callers get either all
    // eight names or none.
    settings.raw.insert("ColorClass5Label", textValue("(undefined)"));
    EXPECT_EQ(settings.colorClassNames(), std::nullopt);

    settings.raw.insert("ThumbnailLabelOne", textValue("{filename}"));
    settings.raw.insert("ThumbnailLabelTwo", textValue(""));
    settings.raw.insert("ThumbnailLabelThree", textValue("{rating}"));
    // With no count stored, only the first label is used, though the third one is set as well.
    EXPECT_EQ(settings.thumbnailLabels(), QStringList({"{filename}"}));
    settings.raw.insert("NumberOfThumbnailLabels", byte(128 + 5));
    // A count of 5 is more than the three labels stored. The missing ones add nothing, and the
    // empty second label is skipped.
    EXPECT_EQ(settings.thumbnailLabels(), QStringList({"{filename}", "{rating}"}));
    settings.raw.insert("NumberOfThumbnailLabels", byte(128));
    EXPECT_EQ(settings.thumbnailLabels(), QStringList());

    MetadataTemplate headline;
    headline.values.insert("Headline", "Final");
    headline.apply.insert("Headline");
    settings.raw.insert("IPTCStationeryPadXMP", textValue(headline.xmp()));
    settings.raw.insert("IngestIPTCStationeryPadData", textValue("(undefined)"));
    // Stops the test here if there is no template, because the next lines dereference it.
    ASSERT_TRUE(settings.metadataTemplate());
    EXPECT_EQ(settings.metadataTemplate()->values.value("Headline"), QStringLiteral("Final"));
    EXPECT_TRUE(settings.metadataTemplate()->apply.contains("Headline"));
    EXPECT_EQ(settings.ingestTemplate(), std::nullopt);

    EXPECT_TRUE(PM6Settings::defaultPath().endsWith(".prefsdb"));
    EXPECT_TRUE(PM6Settings::defaultPath().startsWith(QDir::homePath() + "/Library/Preferences/"));
}
