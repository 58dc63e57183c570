/*
 * Checks that the project lookup in LibraryServices finds the project folder from a path deep
 * inside it and gives nothing for a folder outside.
 */
#include "Korvelo/ContactSheet/Library/LibraryServices.h"
#include "KorveloCore/Projects/Project.h"

#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(LibraryServices, theProjectFolderIsTheProjectThatHoldsThePath)
{
    QTemporaryDir root;
    Project project;
    project.name = QStringLiteral("Gala");
    project.folder = root.filePath("Gala");
    QDir().mkpath(project.folder);
    // Saved after its folder was made. The path asked about lies two levels below, so the lookup
    // has to climb.
    project.save();
    TestFiles::put(root.filePath("Gala/RAWS/Day 1/a.jpg"), "x");
    TestFiles::put(root.filePath("Loose/b.jpg"), "x");
    const LibraryServices services = LibraryServices::standIns();
    EXPECT_EQ(services.projectFolder(root.filePath("Gala/RAWS/Day 1")), root.filePath("Gala"));
    EXPECT_FALSE(services.projectFolder(root.filePath("Loose")));
}

} // namespace
