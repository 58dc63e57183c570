/*
 * Exercises the per-field memory behind text suggestions: values remembered or saved for a field,
 * a word list read from disk, and the completions built from them. The fixture gives each test its
 * own Defaults object and temporary folder, so a test starts with nothing stored and can inspect
 * the raw JSON next to what the FieldMemory functions return. The storage tests cover trimming,
 * limits and data that can't be decoded. The later ones follow typed text from its fragments,
 * through matching, to the ordered suggestions for a field.
 */
#include "KorveloCore/Metadata/EditingAids/FieldMemory.h"

#include "tests/support/TestFiles.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/time.h>

namespace {

using FieldMemory::Completion;
using FieldMemory::Lists;

class FieldMemoryStore : public testing::Test
{
protected:
    // Parses the raw bytes under memoryKey without going through FieldMemory, so a test can see
    // entries that load() leaves out. A missing or unparsable value gives an empty object.
    QJsonObject stored() const
    {
        return QJsonDocument::fromJson(settings.dataValue(FieldMemory::memoryKey).value_or(QByteArray())).object();
    }

    // Writes `bytes` with a modification time `second` seconds after a fixed moment, so a
    // rewrite is seen as a change however fast it follows.
    QString writeList(const QByteArray &bytes, int second = 0)
    {
        const QString path = folder.filePath("words.txt");
        TestFiles::put(path, bytes);
        // utimes takes the access time, then the modification time, each as seconds and
        // microseconds. With zero microseconds, second = 1 lands exactly one second after second =
        // 0.
        const struct timeval times[2] = {{1700000000 + second, 0}, {1700000000 + second, 0}};
        EXPECT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
        return path;
    }

    // GoogleTest builds a new fixture for each test, and QTemporaryDir deletes the folder with it,
    // so no word list carries over to the next test.
    QTemporaryDir folder;
    Defaults settings;
};

} // namespace

TEST(FieldMemory, SettingsAndTheirDefaults)
{
    Defaults settings;
    EXPECT_TRUE(FieldMemory::suggestOn(settings));
    EXPECT_TRUE(FieldMemory::listOn(settings));
    EXPECT_TRUE(FieldMemory::useCodes(settings));
    EXPECT_FALSE(FieldMemory::listStyle(settings));
    EXPECT_EQ(FieldMemory::minLetters(settings), 2);
    EXPECT_EQ(FieldMemory::textSize(settings), 12.0);
    EXPECT_EQ(FieldMemory::listFile(settings), std::nullopt);

    settings.setValue("fieldSuggest", QStringLiteral("no")); // not a Boolean: the default
    settings.setValue("fieldLists", false);
    // Numbers out of range are kept as stored and limited on reading: 0 letters reads as 1, while
    // a text size of 30 reads as 24 and 5.5 as 11.
    settings.setValue("fieldSuggestLetters", 0);
    settings.setValue("fieldTextSize", 30);
    // A stored 1 counts as true here, whereas the text "no" above falls back to the default.
    settings.setValue("fieldSuggestPMList", 1);
    EXPECT_TRUE(FieldMemory::suggestOn(settings));
    EXPECT_FALSE(FieldMemory::listOn(settings));
    EXPECT_EQ(FieldMemory::minLetters(settings), 1);
    EXPECT_EQ(FieldMemory::textSize(settings), 24.0);
    EXPECT_TRUE(FieldMemory::listStyle(settings));
    settings.setValue("fieldTextSize", 5.5);
    EXPECT_EQ(FieldMemory::textSize(settings), 11.0);
    settings.setValue("fieldSuggestLetters", 4);
    EXPECT_EQ(FieldMemory::minLetters(settings), 4);
}

TEST_F(FieldMemoryStore, RememberKeepsTwelveNewestOnce)
{
    FieldMemory::remember("Headline", "  Opening night  ", settings);
    EXPECT_EQ(FieldMemory::recent("Headline", settings), QStringList({"Opening night"}));
    FieldMemory::remember("Headline", "Toast", settings);
    // Trimming comes before the comparison, so this equals the first value and moves it to the
    // front instead of adding a second copy.
    FieldMemory::remember("Headline", "Opening night\n", settings);
    EXPECT_EQ(FieldMemory::recent("Headline", settings), QStringList({"Opening night", "Toast"}));

    // Thirteen values go into twelve places: 12 ends up in front, 0 drops off the end and 1 is the
    // oldest left.
    for (int i = 0; i < 13; ++i)
        FieldMemory::remember("City", QString::number(i), settings);
    const QStringList cities = FieldMemory::recent("City", settings);
    EXPECT_EQ(cities.size(), 12);
    EXPECT_EQ(cities.front(), QStringLiteral("12"));
    EXPECT_EQ(cities.back(), QStringLiteral("1"));

    // One character over the limit is ignored outright, not cut to 400, and so is a value that is
    // blank after trimming.
    FieldMemory::remember("Credit", QString(401, 'x'), settings);
    FieldMemory::remember("Credit", "   ", settings);
    EXPECT_TRUE(FieldMemory::recent("Credit", settings).isEmpty());
    FieldMemory::remember("Credit", QString(400, 'x'), settings);
    EXPECT_EQ(FieldMemory::recent("Credit", settings).size(), 1);
    // Both lists are written even when one is empty. The decoder needs both: an entry without
    // "recent" is treated as unreadable further down.
    EXPECT_EQ(stored().value("Credit").toObject(), QJsonObject({{"saved", QJsonArray()}, {"recent", QJsonArray({QString(400, 'x')})}}));
}

TEST_F(FieldMemoryStore, SavedValues)
{
    FieldMemory::setSaved("City", {"a", "  ", " b "}, settings);
    EXPECT_EQ(FieldMemory::saved("City", settings), QStringList({"a", "b"}));
    // addSaved skips a value that is already in the list, while setSaved stores repeated values as
    // given, as the "a", "a" case below shows.
    FieldMemory::addSaved("City", "b", settings);
    FieldMemory::addSaved("City", " \n", settings);
    EXPECT_EQ(FieldMemory::saved("City", settings), QStringList({"a", "b"}));
    FieldMemory::addSaved("City", " c\n", settings);
    EXPECT_EQ(FieldMemory::saved("City", settings), QStringList({"a", "b", "c"}));
    FieldMemory::setSaved("City", {"a", "a"}, settings);
    EXPECT_EQ(FieldMemory::saved("City", settings), QStringList({"a", "a"}));
    EXPECT_TRUE(FieldMemory::recent("City", settings).isEmpty());
    EXPECT_TRUE(FieldMemory::saved("Nothing", settings).isEmpty());
}

// A change keeps what the stored memory held but could not be read: entries of another
// shape, keys this version doesn't know, and a stored value that isn't JSON at all.
TEST_F(FieldMemoryStore, ChangesKeepWhatCouldNotBeRead)
{
    // City is well formed apart from an extra key, Event has an object where a string belongs, and
    // Credit lacks "recent". Decoding is per entry, so the two bad ones don't take City down with
    // them.
    settings.setValue(FieldMemory::memoryKey, QByteArray(R"({
        "City": {"saved": ["Bern"], "recent": [], "pinned": ["Bern"]},
        "Event": {"saved": [{"text": "Gala", "uses": 3}], "recent": ["Gala"]},
        "Credit": {"saved": ["AP"]}
    })"));
    EXPECT_EQ(FieldMemory::load(settings).keys(), QStringList({"City"}));

    FieldMemory::remember("City", "Basel", settings);
    // Event and Credit can't be decoded, so these two changes are dropped and the stored entries
    // stay as they were; the new Headline entry is still written.
    FieldMemory::remember("Event", "Ball", settings);
    FieldMemory::addSaved("Credit", "Reuters", settings);
    FieldMemory::remember("Headline", "News", settings);

    const QJsonObject object = stored();
    EXPECT_EQ(object.value("City").toObject().value("recent").toArray(), QJsonArray({"Basel"}));
    EXPECT_EQ(object.value("City").toObject().value("pinned").toArray(), QJsonArray({"Bern"}));
    EXPECT_EQ(object.value("Event").toObject().value("saved").toArray().at(0).toObject().value("uses").toInt(), 3);
    EXPECT_EQ(object.value("Event").toObject().value("recent").toArray(), QJsonArray({"Gala"}));
    EXPECT_EQ(object.value("Credit").toObject(), QJsonObject({{"saved", QJsonArray({"AP"})}}));
    EXPECT_EQ(FieldMemory::recent("Headline", settings), QStringList({"News"}));

    // save() of a map is the whole memory, but undecodable entries stay.
    FieldMemory::save({{"Keywords", Lists{{"a"}, {}}}}, settings);
    // City could be read and isn't in the map passed to save(), so it goes. QJsonObject::keys() is
    // sorted, hence the alphabetical order.
    EXPECT_EQ(stored().keys(), QStringList({"Credit", "Event", "Keywords"}));
}

TEST_F(FieldMemoryStore, UnreadableMemoryIsKeptAside)
{
    QTemporaryDir configFolder;
    // Backed by a named file, because the check at the end reads what was written to disk.
    Defaults fileSettings(configFolder.filePath("Defaults.json"));
    fileSettings.setValue(FieldMemory::memoryKey, QByteArray("{\"City\": [broken"));
    EXPECT_TRUE(FieldMemory::load(fileSettings).isEmpty());
    FieldMemory::remember("City", "Bern", fileSettings);
    EXPECT_EQ(FieldMemory::recent("City", fileSettings), QStringList({"Bern"}));
    // The file is read directly next, so pending changes have to be written out first.
    fileSettings.sync();
    // Just the start of the key is matched; the old value is kept under a key that continues after
    // the hyphen.
    EXPECT_TRUE(TestFiles::contents(fileSettings.filePath()).contains("fieldMemory.damaged-"));
}

TEST_F(FieldMemoryStore, WordListFile)
{
    EXPECT_TRUE(FieldMemory::fileLines(settings).isEmpty());
    // One sample of each thing the reader drops: a // comment line, an empty line, surrounding
    // spaces and tabs, and the carriage return of a Windows line ending.
    const QString path = writeList("// places\n  Zürich  \n\n\tBern\r\n");
    settings.setValue(FieldMemory::listFileKey, path);
    EXPECT_EQ(FieldMemory::fileLines(settings), QStringList({"Zürich", "Bern"}));

    // Read again only when the file changes.
    QFile::remove(path);
    // The file is new and its size differs, but its modification time is the same, so the old
    // lines are still served. Modification time is what decides whether to read again.
    writeList("Basel\n", 0);
    EXPECT_EQ(FieldMemory::fileLines(settings), QStringList({"Zürich", "Bern"}));
    writeList("Basel\n", 1);
    EXPECT_EQ(FieldMemory::fileLines(settings), QStringList({"Basel"}));

    // Mac OS Roman, and UTF-16 with its mark.
    writeList("Z\x9Frich\n", 2); // 0x9F is ü in Mac OS Roman
    EXPECT_EQ(FieldMemory::fileLines(settings), QStringList({"Zürich"}));
    // The length is given explicitly and the mark is FF FE, so the low byte of each unit comes
    // first below: è, U+00E8, is written as E8 00.
    QByteArray utf16("\xFF\xFE", 2);
    for (const QChar c : QStringLiteral("Genève\nLyon\n"))
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    writeList(utf16, 3);
    EXPECT_EQ(FieldMemory::fileLines(settings), QStringList({"Genève", "Lyon"}));
}

TEST_F(FieldMemoryStore, UnusableWordListsAreExplained)
{
    struct Row
    {
        const char *name;
        QByteArray bytes;
        const char *reason;
    };
    // Both samples contain zero bytes, so their lengths are passed explicitly; otherwise
    // QByteArray would stop at the first zero. The second holds the mark and then D800, a high
    // surrogate with no partner after it.
    const Row rows[] = {
        {"UTF16WithoutMark", QByteArray("B\0e\0r\0n\0", 8), "isn't a text file"},
        {"BrokenUTF16", QByteArray("\xFF\xFE\x00\xD8", 4), "isn't a text file"},
    };
    for (const Row &row : rows) {
        const QString path = writeList(row.bytes);
        try {
            FieldMemory::readListFile(path);
            // Reached only when no exception was thrown, which would mean the list was accepted.
            ADD_FAILURE() << row.name;
        } catch (const FieldMemory::ListFileError &error) {
            EXPECT_TRUE(error.sentence().contains(row.reason)) << row.name << ": " << error.what();
            EXPECT_TRUE(error.sentence().contains("words.txt")) << error.what();
        }
        settings.setValue(FieldMemory::listFileKey, path);
        // readListFile throws so that the reason can be shown; fileLines, which feeds suggestions,
        // returns no lines for the same file.
        EXPECT_TRUE(FieldMemory::fileLines(settings).isEmpty()) << row.name;
    }
    EXPECT_THROW(FieldMemory::readListFile(folder.filePath("missing.txt")), FieldMemory::ListFileError);
    EXPECT_THROW(FieldMemory::readListFile(folder.path()), FieldMemory::ListFileError);
}

TEST(FieldMemory, TypedStarts)
{
    // The whole text comes first, then the fragments after each break, shortest to longest. The
    // comma and the space after it are separate breaks, which gives both "John Pa" and " John Pa".
    EXPECT_EQ(FieldMemory::typedStarts("Reid, John Pa"), QStringList({"Reid, John Pa", "Pa", "John Pa", " John Pa"}));
    // The trailing space is a break with nothing after it, and that empty fragment is left out.
    EXPECT_EQ(FieldMemory::typedStarts("a-b(c "), QStringList({"a-b(c ", "c ", "b(c "}));
    EXPECT_EQ(FieldMemory::typedStarts("x\ny z"), QStringList({"x\ny z", "z", "y z"}));
    // Seven spaces would give seven fragments plus the whole text, eight in all, so this shows the
    // list stopping at seven.
    EXPECT_EQ(FieldMemory::typedStarts("1 2 3 4 5 6 7 8").size(), 7);
    EXPECT_EQ(FieldMemory::typedStarts(""), QStringList({""}));
}

TEST(FieldMemory, Completing)
{
    const QStringList places = {"New York", "Newport"};
    // The result is the text to append, not the whole candidate. Case is ignored, and the first
    // candidate that fits wins, so "Newport" isn't reached.
    EXPECT_EQ(FieldMemory::complete("new", places, 2), QStringLiteral(" York"));
    EXPECT_EQ(FieldMemory::complete("new", places, 4), std::nullopt);
    // The whole text matches nothing, so the fragment "jo" is completed.
    EXPECT_EQ(FieldMemory::complete("Reid, jo", {"John"}, 2), QStringLiteral("hn"));
    EXPECT_EQ(FieldMemory::complete("new\n", places, 1), std::nullopt);
    EXPECT_EQ(FieldMemory::complete("New York", places, 1), std::nullopt); // not longer than typed
    EXPECT_EQ(FieldMemory::complete("", places, 1), std::nullopt);
    // Accents typed composed match a candidate stored decomposed, and the rest keeps its case.
    EXPECT_EQ(FieldMemory::complete(QStringLiteral("ZÜ"), {QStringLiteral("Zu\u0308RICH")}, 2), QStringLiteral("RICH"));
    // A match may not end between a letter and its combining accent: plain "Zu" would otherwise be
    // offered the bare accent plus "rich".
    EXPECT_EQ(FieldMemory::complete(QStringLiteral("Zu"), {QStringLiteral("Zu\u0308rich")}, 2), std::nullopt);

    // Candidates differing only in case count as one, and the first spelling is kept.
    EXPECT_EQ(FieldMemory::completions("par", {"Paris", "paris", "Parisian"}, 2, 8),
              (QList<Completion>{{"Paris", "is"}, {"Parisian", "isian"}}));
    EXPECT_EQ(FieldMemory::completions("par", {"Paris", "Parma", "Parisian"}, 2, 2).size(), 2);
    EXPECT_TRUE(FieldMemory::completions("x\n", {"xy"}, 1, 8).isEmpty());
    // The first fragment with any completion decides.
    EXPECT_EQ(FieldMemory::completions("Ann Be", {"Anna", "Ben", "Bea"}, 2, 8),
              (QList<Completion>{{"Ben", "n"}, {"Bea", "a"}}));
}

TEST_F(FieldMemoryStore, SuggestionsForAField)
{
    FieldMemory::setSaved("City", {"Basel"}, settings);
    FieldMemory::remember("City", "Bangkok", settings);
    settings.setValue(FieldMemory::listFileKey, writeList("Barcelona\n"));

    // Each source supplies one match so that the order shows: saved values, recent ones, those
    // passed in, then the word list. suggestion() gives the first of that order.
    EXPECT_EQ(FieldMemory::suggestion("City", "Ba", {"Bamako"}, settings), QStringLiteral("sel"));
    EXPECT_EQ(FieldMemory::suggestions("City", "Ba", {"Bamako"}, 8, settings),
              (QList<Completion>{{"Basel", "sel"}, {"Bangkok", "ngkok"}, {"Bamako", "mako"}, {"Barcelona", "rcelona"}}));
    // Headline has no values of its own, so this comes from the word list, which serves any field.
    EXPECT_EQ(FieldMemory::suggestion("Headline", "Bar", {}, settings), QStringLiteral("celona"));

    settings.setValue(FieldMemory::suggestKey, false);
    EXPECT_EQ(FieldMemory::suggestion("City", "Ba", {}, settings), std::nullopt);
    EXPECT_TRUE(FieldMemory::suggestions("City", "Ba", {}, 8, settings).isEmpty());
}
