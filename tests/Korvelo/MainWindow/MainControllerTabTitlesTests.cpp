/*
 * Checks the titles SheetTabs::tabTitles gives to a row of open sheets, above all when several of
 * them would be called the same.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "tests/support/ImageFiles.h"

#include <gtest/gtest.h>

namespace {

// Sheets of folders that need not exist: the titles come from the paths alone.
QStringList titlesOf(const QList<QStringList> &sheets)
{
    QList<std::shared_ptr<Library>> libraries;
    QList<const Library *> pointers;
    for (const QStringList &folders : sheets) {
        // An empty folder list stands for a tab without a sheet and is passed on as a null
        // pointer. `libraries` owns the sheets and has to outlive the call that reads the bare
        // pointers.
        libraries.append(folders.isEmpty() ? nullptr : Library::make(folders, false, QList<Photo>()));
        pointers.append(libraries.last().get());
    }
    return SheetTabs::tabTitles(pointers);
}

TEST(TabTitles, SameNamesGainEnclosingFoldersUntilTheyDiffer)
{
    EXPECT_EQ(titlesOf({{"/media/CARD_A/DCIM/100CANON"}, {"/media/CARD_B/DCIM/100CANON"}, {"/photos/Day 1"}, {}}),
              (QStringList{"CARD_A › DCIM › 100CANON", "CARD_B › DCIM › 100CANON", "Day 1", "Open Folder"}));
}

TEST(TabTitles, StopAtFourFoldersAndAtTheRoot)
{
    // Equal paths never come to differ, so the titles stop growing after four enclosing folders:
    // b, c, d and e go before x, and a is left out.
    EXPECT_EQ(titlesOf({{"/a/b/c/d/e/x"}, {"/a/b/c/d/e/x"}}),
              (QStringList{"b › c › d › e › x", "b › c › d › e › x"}));
    EXPECT_EQ(titlesOf({{"/x"}, {"/x"}}), (QStringList{"x", "x"}));
    EXPECT_EQ(titlesOf({{"/"}, {"/"}}).size(), 2);
}

TEST(TabTitles, SheetsOfSeveralFoldersKeepTheirTitles)
{
    EXPECT_EQ(titlesOf({{"/one/a", "/one/b"}, {"/two/a", "/two/b"}}), (QStringList{"a + b", "a + b"}));
}

} // namespace
