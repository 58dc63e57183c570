/*
 * Exercises the favourites list against real folders in a temporary directory and against the
 * stored defaults it reads and writes. Changes go in through the outline or straight into the
 * defaults, and results are read back from its model as row names. The "favorites" and
 * "favoritesSort" entries outlive a test, so SetUp clears both before any list is built.
 */
#include "Korvelo/Navigator/Favorites.h"
#include "Korvelo/Navigator/FavoritesOutline.h"
#include "Korvelo/Navigator/NavigatorModel.h"
#include "Platform/Settings/Defaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/time.h>

namespace {

// A folder of job folders and a favourites list that starts empty.
struct Jobs : testing::Test {
    QTemporaryDir root;
    QString folder(const QString &name) const { return root.filePath(name); }

    void SetUp() override
    {
        Defaults::standard().remove("favorites");
        Defaults::standard().remove("favoritesSort");
        // "Day 2/ceremony" creates both levels, which gives Day 2 a child to show when it is
        // expanded.
        for (const char *name : {"Day 10", "Day 2/ceremony", "Alba"})
            QDir().mkpath(folder(name));
    }

    // Without a parent this reads the top level, the favourites themselves; with one it reads the
    // subfolders the model holds for it.
    static QStringList shownNames(const FavoritesOutline &list, const QModelIndex &parent = {})
    {
        QStringList names;
        const NavigatorModel &model = *list.navigatorModel();
        for (int row = 0; row < model.rowCount(parent); ++row)
            names.append(model.index(row, 0, parent).data().toString());
        return names;
    }

    // Call this after the folder's contents are made, because adding an entry to a folder renews
    // its modification time.
    void setModified(const QString &name, time_t seconds) const
    {
        const timeval times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(folder(name)).constData(), times), 0);
    }
};

TEST_F(Jobs, AddingTwiceKeepsOneEntryAndRemovingTakesEveryEqualOne)
{
    FavoritesOutline list;
    list.addFavorite(folder("Alba"));
    list.addFavorite(folder("Alba"));
    EXPECT_EQ(list.favorites(), QStringList({folder("Alba")}));
    // A trailing slash must not make it a different folder.
    EXPECT_TRUE(list.isFavorite(folder("Alba") + "/"));
    EXPECT_FALSE(list.isFavorite(folder("Day 2")));

    // Written past the outline, with a duplicate and a number. The removal below must work on this
    // stored list and take both copies of Day 2, leaving Alba.
    Defaults::standard().setValue("favorites", QVariantList{folder("Day 2"), 7, folder("Alba"), folder("Day 2")});
    EXPECT_EQ(Favorites::paths(), QStringList({folder("Day 2"), folder("Alba"), folder("Day 2")}))
        << "entries that are not texts are left out";
    list.removeFavorite(folder("Day 2"));
    EXPECT_EQ(list.favorites(), QStringList({folder("Alba")}));
    EXPECT_EQ(shownNames(list), QStringList({"Alba"}));
}

TEST_F(Jobs, FavouritesShowInTheirSortAndAGoneFolderStaysByItsName)
{
    // An unknown sort text falls back to name ascending, as the first check shows.
    Defaults::standard().setValue("favoritesSort", "sideways");
    setModified("Day 10", 3000);
    setModified("Day 2", 1000);
    // The same time as Day 2, so that the date sorts have a tie to settle.
    setModified("Alba", 1000);
    Defaults::standard().setValue("favorites", QStringList{folder("Day 10"), folder("gone"), folder("Day 2"),
                                                           folder("Alba")});
    FavoritesOutline list;
    EXPECT_EQ(shownNames(list), QStringList({"Alba", "Day 2", "Day 10", "gone"}));

    // Names compare by number, with "Day 2" before "Day 10". Equal times fall back to ascending
    // name in both date sorts, so Alba precedes Day 2 either way. The missing folder ranks as the
    // oldest: last under newest, first under oldest.
    const struct {
        FolderSort sort;
        QStringList names;
    } rows[] = {
        {FolderSort::nameDown, {"gone", "Day 10", "Day 2", "Alba"}},
        {FolderSort::newest, {"Day 10", "Alba", "Day 2", "gone"}},
        {FolderSort::oldest, {"gone", "Alba", "Day 2", "Day 10"}},
        {FolderSort::nameUp, {"Alba", "Day 2", "Day 10", "gone"}},
    };
    for (const auto &row : rows) {
        list.setSort(row.sort);
        EXPECT_EQ(shownNames(list), row.names) << FolderSorts::toString(row.sort).toStdString();
        EXPECT_EQ(Favorites::storedSort(), row.sort);
    }
}

TEST_F(Jobs, AFavouriteKeepsItsRowAndExpansionWhenTheListChanges)
{
    FavoritesOutline list;
    list.show();
    list.addFavorite(folder("Day 2"));
    // A persistent index follows its row through inserts and moves but turns invalid if the model
    // is reset or the row is removed and added anew; the checks below depend on that.
    const QPersistentModelIndex day(list.navigatorModel()->index(0, 0));
    list.expand(day);
    EXPECT_EQ(shownNames(list, day), QStringList({"ceremony"}));

    list.addFavorite(folder("Alba"));
    list.setSort(FolderSort::nameDown);
    ASSERT_TRUE(day.isValid());
    EXPECT_EQ(day.row(), 0);
    EXPECT_TRUE(list.isExpanded(day));
}

TEST_F(Jobs, AnExpandedFavouriteCatchesUpOnlyWhenExpandedAgain)
{
    FavoritesOutline list;
    list.show();
    list.addFavorite(folder("Day 2"));
    const QPersistentModelIndex day(list.navigatorModel()->index(0, 0));
    list.expand(day);
    list.collapse(day);
    // Made while the row is collapsed, after its children were first listed, so the second expand
    // has to pick it up. The wait allows for a listing that arrives after expand() returns.
    QDir().mkdir(folder("Day 2/party"));
    list.expand(day);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownNames(list, day) == QStringList({"ceremony", "party"}); }, 10000));
}

} // namespace
