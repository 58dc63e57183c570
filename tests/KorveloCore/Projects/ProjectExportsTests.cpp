/*
 * Saves one project over and over with different settings and checks which photo paths lead to its
 * FINALS/Exports folder and which lead nowhere. No photo is made on disk, so the answer has to
 * come from the path and the saved project.
 */
#include "KorveloCore/Projects/ProjectExports.h"

#include "KorveloCore/Ingest/Planning/FolderPlan.h"
#include "KorveloCore/Projects/Project.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ProjectExports, OnlyRawPhotosOfARawsAndFinalsProjectGoToItsExportsFolder)
{
    QTemporaryDir root;
    const QString folder = root.filePath("Wedding");
    QDir().mkpath(folder);
    const QString exports = folder + "/FINALS/Exports";
    FolderPlan withParent;
    withParent.parent = "Originals";
    struct Row
    {
        const char *name;
        std::optional<bool> rawsAndFinals;
        std::optional<FolderPlan> plan;
        QString photo;
        std::optional<QString> expected;
    };
    // RAWSX begins with the same four letters as RAWS, so a plain prefix comparison would accept
    // that row; the match has to cover a whole folder name.
    const Row rows[] = {
        {"under RAWS without a plan", true, std::nullopt, "RAWS/Day 1/IMG_1.CR3", exports},
        {"outside RAWS", true, std::nullopt, "Selects/IMG_1.CR3", std::nullopt},
        {"a folder merely named like RAWS", true, std::nullopt, "RAWSX/IMG_1.CR3", std::nullopt},
        {"a project kept otherwise", false, std::nullopt, "RAWS/IMG_1.CR3", std::nullopt},
        {"under the plan's parent", true, withParent, "Originals/IMG_1.CR3", exports},
        {"not under the plan's parent", true, withParent, "RAWS/IMG_1.CR3", std::nullopt},
        {"a plan without a parent takes the whole project", true, FolderPlan(), "IMG_1.CR3", exports},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Project project;
        project.name = "Wedding";
        project.folder = folder;
        project.rawsAndFinals = row.rawsAndFinals;
        project.folderPlan = row.plan;
        project.save();
        // Each row rewrites the same project file, so a lookup remembered from the row before must
        // not answer for this one.
        Project::forgetLookups();
        EXPECT_EQ(ProjectExports::folderFor(folder + "/" + row.photo), row.expected);
    }
    EXPECT_EQ(ProjectExports::folderFor(root.filePath("elsewhere/IMG_1.CR3")), std::nullopt);
}
