/*
 * Checks that a path is carried from one folder to another only if it lies inside the first,
 * compared by whole names after cleaning both paths.
 */
#include "KorveloCore/Support/FolderPaths.h"

#include <gtest/gtest.h>

namespace {

struct RebasedRow
{
    // Ends up in the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char *name;
    const char *path;
    const char *from;
    // Empty when the path lies outside the folder.
    std::optional<QString> rebased;
};

class FolderPathsRebased : public testing::TestWithParam<RebasedRow>
{
};

TEST_P(FolderPathsRebased, movesOnlyPathsInsideByWholeNames)
{
    EXPECT_EQ(FolderPaths::rebased(QString::fromUtf8(GetParam().path), QString::fromUtf8(GetParam().from), "/b"),
              GetParam().rebased);
}

INSTANTIATE_TEST_SUITE_P(Table, FolderPathsRebased,
    testing::Values(RebasedRow{"inside", "/p/Day/Selects/X.JPG", "/p", "/b/Day/Selects/X.JPG"},
        RebasedRow{"outside", "/q/Selects/X.JPG", "/p", std::nullopt},
        RebasedRow{"folderNameSharingAStart", "/pictures/X.JPG", "/p", std::nullopt},
        RebasedRow{"theFolderItself", "/p", "/p", "/b"},
        RebasedRow{"uncleanPaths", "/p//Day/../Day/./X.xmp", "/p/", "/b/Day/X.xmp"}),
    [](const testing::TestParamInfo<RebasedRow> &info) { return std::string(info.param.name); });

} // namespace
