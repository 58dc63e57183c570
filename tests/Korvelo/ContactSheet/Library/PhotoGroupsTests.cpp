/*
 * Checks that a list of photo groups keeps groups and photos in the order they were added, drops a
 * group that is closed while empty, and can be reordered by whole groups. Inputs are made by
 * built(), and toLists() turns results back into nested lists to compare.
 */
#include "Korvelo/ContactSheet/Library/PhotoGroups.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Each inner list is added photo by photo and then closed, as a filter builds groups.
PhotoGroups built(std::initializer_list<std::initializer_list<int>> groups)
{
    PhotoGroups made;
    for (const auto &group : groups) {
        for (const int index : group)
            made.add(index);
        made.close();
    }
    return made;
}

} // namespace

TEST(PhotoGroups, ClosedGroupsKeepTheirPhotosInOrderAndEmptyOnesAreDropped)
{
    const struct
    {
        const char *name;
        PhotoGroups groups;
        QList<QList<int>> lists;
    } rows[] = {
        {"none", built({}), {}},
        {"only-empty-groups", built({{}, {}}), {}},
        {"singles", built({{2}, {0}, {1}}), {{2}, {0}, {1}}},
        {"stacks", built({{4, 5, 6}, {1}, {2, 3}}), {{4, 5, 6}, {1}, {2, 3}}},
        {"empty-between", built({{7}, {}, {8, 9}, {}}), {{7}, {8, 9}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.groups.toLists(), row.lists);
        EXPECT_EQ(row.groups.size(), row.lists.size());
        EXPECT_EQ(row.groups.isEmpty(), row.lists.isEmpty());
        for (qsizetype group = 0; group < row.groups.size(); ++group) {
            EXPECT_EQ(row.groups.first(group), row.lists[group].first());
            EXPECT_EQ(QList<int>(row.groups.at(group).begin(), row.groups.at(group).end()), row.lists[group]);
        }
    }
}

TEST(PhotoGroups, PermutedPutsWholeGroupsInTheGivenOrder)
{
    const PhotoGroups groups = built({{4, 5, 6}, {1}, {2, 3}});
    // The argument names old positions in their new order: {2, 0, 1} takes {2, 3} first, then {4,
    // 5, 6}, then {1}.
    EXPECT_EQ(groups.permuted({2, 0, 1}).toLists(), (QList<QList<int>>{{2, 3}, {4, 5, 6}, {1}}));
    EXPECT_EQ(groups.permuted({0, 1, 2}), groups);
    // An order that names no group keeps none.
    EXPECT_TRUE(groups.permuted({}).isEmpty());
}
