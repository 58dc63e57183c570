/*
 * Runs typed queries through the settings index and compares the rows and notes that come back,
 * then checks how stored page titles are turned back into pages. A query table feeds one
 * parameterized test, while plain tests cover page titles, letter case, accents and the index as a
 * whole. Rows and notes are compared by their visible wording, so rewording one in the program can
 * fail a test here.
 */
#include "Korvelo/SettingsWindow/SettingsEntry.h"
#include "Korvelo/SettingsWindow/SettingsPage.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Keeps the order of the entries, so comparing two results compares their order too.
QStringList titles(const QList<SettingsEntry> &entries)
{
    QStringList list;
    for (const SettingsEntry &entry : entries)
        list.append(entry.title);
    return list;
}

struct SearchCase
{
    const char *name;
    const char *query;
    QStringList hits; // empty: only the count counts
    int count;
    QStringList noteNames; // the Photo Mechanic names the notes speak of, in order
};

class SettingsSearch : public testing::TestWithParam<SearchCase>
{
};

} // namespace

TEST_P(SettingsSearch, FindsRowsAndNotes)
{
    const SearchCase &row = GetParam();
    const QList<SettingsEntry> hits = SettingsEntry::hits(QString::fromUtf8(row.query));
    EXPECT_EQ(hits.size(), row.count) << titles(hits).join(" | ").toStdString();
    // The cache case names no rows but expects five, so it checks the number alone; the zoom case
    // checks four titles and their order.
    if (!row.hits.isEmpty())
        EXPECT_EQ(titles(hits), row.hits);
    const QStringList notes = SettingsEntry::pmNotes(QString::fromUtf8(row.query));
    // Stops on a mismatch: the loop below indexes noteNames by the position of a note, and a
    // surplus note would read past its end.
    ASSERT_EQ(notes.size(), row.noteNames.size());
    for (int index = 0; index < notes.size(); ++index)
        EXPECT_TRUE(notes.at(index).contains("Photo Mechanic®'s " + row.noteNames.at(index) + " has no setting"))
            << notes.at(index).toStdString();
}

// gtest registers these as Index/SettingsSearch, which keeps them apart from the plain
// SettingsSearch tests that do not use the fixture. The lambda makes the name field the test's
// name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Index, SettingsSearch,
    testing::Values(
        SearchCase{"zoom", "zoom",
                   {"Mouse scroll wheel: zoom or next photo", "Double-click the Preview to go back to the contact sheet",
                    "Text size in the metadata fields", "Smart zoom (Z key)"},
                   4, {}},
        SearchCase{"wordOrderFree", "sound trash", {"Move to Trash sound"}, 1, {}},
        SearchCase{"gps", "GPS", {}, 0, {"Gps"}},
        SearchCase{"management", "management", {}, 0, {"Color Management", "Colour Management"}},
        SearchCase{"cache", "cache", {}, 5, {"Disk Cache", "Render Cache"}},
        SearchCase{"twoWordsMatchTheWholeName", "render cache",
                   {"Lightroom edits on Fuji RAF, Nikon NEF and other RAWs", "Thumbnails for network drives"}, 2,
                   {"Render Cache"}},
        SearchCase{"nothing", "xyz", {}, 0, {}},
        SearchCase{"runOfSpaces", "sound   trash", {"Move to Trash sound"}, 1, {}}),
    [](const testing::TestParamInfo<SearchCase> &info) { return info.param.name; });

TEST(SettingsSearch, APageTitleFindsItsRowsAndMentions)
{
    const QList<SettingsEntry> hits = SettingsEntry::hits("Preview");
    QSet<QString> pages;
    for (const SettingsEntry &entry : hits)
        pages.insert(SettingsPages::title(entry.page));
    EXPECT_TRUE(titles(hits).contains("Space bar tags photos"));
    // Goes one way: each row on the Preview page must be found, while rows of other pages may be
    // among the hits as well.
    for (const SettingsEntry &entry : SettingsEntry::all()) {
        if (entry.page == SettingsPage::preview)
            EXPECT_TRUE(titles(hits).contains(entry.title)) << entry.title.toStdString();
    }
}

TEST(SettingsSearch, LetterCaseDoesNotCountButAccentsDo)
{
    EXPECT_EQ(titles(SettingsEntry::hits("Trash")), titles(SettingsEntry::hits("trash")));
    EXPECT_FALSE(SettingsEntry::hits("trash").isEmpty());
    EXPECT_TRUE(SettingsEntry::hits("Mechanic").size() > 0);
    EXPECT_TRUE(SettingsEntry::hits("Mechanìc").isEmpty()) << "an accent is not folded away";
}

TEST(SettingsSearch, IndexRowsAreUniqueAndAnchored)
{
    QSet<QString> ids;
    for (const SettingsEntry &entry : SettingsEntry::all()) {
        // Looked up before it is inserted, or each id would count as its own duplicate.
        EXPECT_FALSE(ids.contains(entry.id())) << entry.id().toStdString();
        ids.insert(entry.id());
        EXPECT_FALSE(entry.anchor.isEmpty());
    }
    // A row added to the index or taken out needs this number changed too.
    EXPECT_EQ(SettingsEntry::all().size(), 48);
}

TEST(SettingsPages, RememberedTitles)
{
    EXPECT_EQ(SettingsPages::saved("Import from Photo Mechanic"), SettingsPage::importPM);
    EXPECT_EQ(SettingsPages::saved("Import"), SettingsPage::importPM);
    EXPECT_EQ(SettingsPages::saved("general"), SettingsPage::general) << "letter case counts";
    EXPECT_EQ(SettingsPages::saved(""), SettingsPage::general);
    EXPECT_EQ(SettingsPages::saved(QVariant()), SettingsPage::general);
    EXPECT_EQ(SettingsPages::saved(qint64(7)), SettingsPage::general) << "not a text";
    EXPECT_EQ(SettingsPages::saved("Caching"), SettingsPage::caching);
    // An unmatched title gives nullopt here, where saved falls back to the general page, as it
    // does for an empty text, a null variant or a number.
    EXPECT_EQ(SettingsPages::fromTitle("most used"), std::nullopt);
    EXPECT_EQ(SettingsPages::fromTitle("Email & Upload"), SettingsPage::email);
}
