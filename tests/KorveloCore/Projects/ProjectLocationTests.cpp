/*
 * Checks how a photo's path leads to its project and how one project spreads over several folders.
 * A lookup climbs from the photo through the folders above it until it meets a project file or a
 * link to the home folder. Both hits and misses are remembered, and saving a project or making a
 * location empties that memory, which the tests show by deleting or adding project files behind
 * its back. The rest covers how locations are made and listed and where their raw folders are.
 */
#include "KorveloCore/Projects/Project.h"

#include "Platform/Drives/Volumes.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The folder has to be made first, because save() fails if it is missing. Saving also forgets all
// lookups, so each call here resets what earlier steps had remembered.
Project madeIn(const QString &home, bool rawsAndFinals = true)
{
    Project project;
    project.name = QFileInfo(home).fileName();
    project.firstDay = QDateTime(QDate(2026, 6, 1), QTime(10, 0), Qt::UTC);
    project.rawsAndFinals = rawsAndFinals;
    project.folder = home;
    QDir().mkpath(home);
    project.save();
    return project;
}

TEST(ProjectLookup, aPhotoThreeLevelsDownFindsTheHomeAndIsThenCached)
{
    QTemporaryDir root;
    const QString home = root.filePath("Gala");
    const Project project = madeIn(home);
    const QString photo = home + "/RAWS/Day 1/IMG_0001.CR3";
    TestFiles::put(photo, "raw");
    EXPECT_EQ(Project::containing(photo), project);
    // The file is gone, yet the answer stands: the second call reads nothing.
    QFile::remove(home + u'/' + Project::fileName);
    EXPECT_EQ(Project::containing(photo), project);
    // Another spelling of the same path has to get the remembered answer too, as the project file
    // is no longer there to be read.
    EXPECT_EQ(Project::containing(home + "/RAWS/Day 1/../Day 1/IMG_0001.CR3"), project);
    Project::forgetLookups();
    EXPECT_FALSE(Project::containing(photo));
}

TEST(ProjectLookup, noProjectIsCachedUntilAProjectIsSaved)
{
    QTemporaryDir root, elsewhere;
    const QString photo = root.filePath("a/b/c.jpg");
    TestFiles::put(photo, "x");
    // This project serves only to supply valid JSON. It is saved before the first lookup, so that
    // saving doesn't disturb what is remembered next.
    const QByteArray json = madeIn(elsewhere.path()).toJson();
    EXPECT_FALSE(Project::containing(photo));
    // A project file that arrives by other means is not seen under a path looked up.
    TestFiles::put(root.filePath("a/" + Project::fileName), json);
    EXPECT_FALSE(Project::containing(photo));
    // Saving a project elsewhere empties the whole memory, not just the entries below its own
    // folder, so the file in a/ is now seen.
    madeIn(elsewhere.path());
    EXPECT_TRUE(Project::containing(photo));
    EXPECT_FALSE(Project::containing(QStringLiteral("/")));
}

TEST(ProjectLookup, aLocationOnAnotherDriveAnswersWithItsFolderAndTheHome)
{
    // A tmpfs mount stands for a second drive. Where it can't be mounted the test is skipped, not
    // failed.
    TmpfsMount drive(4 * 1024 * 1024);
    if (!drive.isMounted())
        GTEST_SKIP() << drive.reason().toStdString();
    QTemporaryDir root;
    const QString home = root.filePath("Gala");
    Project project = madeIn(home);
    ASSERT_NE(Volumes::shared().drive(drive.path()).mountPoint, Volumes::shared().drive(home).mountPoint);
    const QString location = project.makeLocation(drive.path());
    EXPECT_EQ(location, drive.path() + "/Gala");
    EXPECT_EQ(TestFiles::contents(location + u'/' + Project::linkName), home.toUtf8());
    EXPECT_TRUE(QFileInfo(location + "/RAWS").isDir());
    const QString photo = location + "/RAWS/Day 2/IMG_0002.CR3";
    TestFiles::put(photo, "raw");
    const std::optional<Project> found = Project::containing(photo);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->folder, location);
    EXPECT_EQ(found->home, home);
    // raws() follows the folder the project was found in, while allRaws() begins with the home.
    // Without a copyTo, copyFolder() is the home as well.
    EXPECT_EQ(found->raws(), location + "/RAWS");
    EXPECT_EQ(found->allRaws().first(), home + "/RAWS");
    EXPECT_EQ(found->copyFolder(), home);
    const Project atHome = found->atHome();
    EXPECT_EQ(atHome.folder, home);
    EXPECT_FALSE(atHome.home);
}

TEST(ProjectLocations, aBaseNamedLikeTheProjectIsTheLocationItself)
{
    QTemporaryDir root;
    const Project project = madeIn(root.filePath("home/Gala"), false);
    // The base already ends in the project's name, so no second Gala is added inside it. The next
    // base has another name and does get a Gala folder.
    EXPECT_EQ(project.makeLocation(root.filePath("drive/Gala")), root.filePath("drive/Gala"));
    EXPECT_EQ(project.makeLocation(root.filePath("other")), root.filePath("other/Gala"));
    EXPECT_TRUE(QFile::exists(root.filePath("other/Gala/" + Project::linkName)));
}

TEST(ProjectLocations, theHomesParentGivesTheHomeWithoutALinkButEmptiesTheCache)
{
    QTemporaryDir root;
    const Project project = madeIn(root.filePath("Gala"));
    const QString photo = root.filePath("Gala/a.jpg");
    ASSERT_TRUE(Project::containing(photo));
    QFile::remove(root.filePath("Gala/" + Project::fileName));
    // The parent plus the project's name is the home itself. A link there would point to its own
    // folder, so none is written, but the lookups are still forgotten: the deleted project is no
    // longer found below.
    EXPECT_EQ(project.makeLocation(root.path()), root.filePath("Gala"));
    EXPECT_FALSE(QFile::exists(root.filePath("Gala/" + Project::linkName)));
    EXPECT_FALSE(Project::containing(photo));
}

TEST(ProjectLocations, aFolderThatCannotBeMadeIsThrown)
{
    QTemporaryDir root;
    const Project project = madeIn(root.filePath("Gala"));
    // A plain file stands where the base folder should be, so no Gala folder can be made inside
    // it.
    TestFiles::put(root.filePath("file"), "x");
    EXPECT_THROW(project.makeLocation(root.filePath("file")), Project::Failure);
}

TEST(ProjectLocations, listsAndRawFolders)
{
    Project project;
    project.folder = QStringLiteral("/d1/Gala");
    project.copyTo = QStringLiteral("/d2/Gala/");
    project.locations = QStringList{QStringLiteral("/d3/./Gala"), QStringLiteral("/d2/Gala")};
    // The order is folder, copyTo, then locations. Paths are cleaned before they are compared, so
    // /d2/Gala/ and /d2/Gala count once.
    EXPECT_EQ(project.allLocations(), (QStringList{"/d1/Gala", "/d2/Gala", "/d3/Gala"}));
    EXPECT_EQ(project.allRaws(), project.allLocations());
    // None of these folders exists, so the project's own raw folder is given instead of an empty
    // list.
    EXPECT_EQ(project.existingRaws(), QStringList{"/d1/Gala"});
    EXPECT_EQ(project.copyFolder(), "/d2/Gala/");
    project.rawsAndFinals = true;
    EXPECT_EQ(project.raws(), "/d1/Gala/RAWS");
    FolderPlan plan;
    project.folderPlan = plan;
    // A plan takes precedence over rawsAndFinals: without a parent, the raw folder is the project
    // folder itself and not RAWS.
    EXPECT_EQ(project.raws(), "/d1/Gala");
    plan.parent = QStringLiteral(" Camera: files ");
    project.folderPlan = plan;
    // The parent is trimmed and its colon becomes a hyphen before it is used as a folder name.
    EXPECT_EQ(project.raws(), "/d1/Gala/Camera- files");
}

TEST(ProjectLocations, existingRawsKeepsTheOnesOnDisk)
{
    QTemporaryDir root;
    Project project;
    project.rawsAndFinals = true;
    project.folder = root.filePath("a");
    project.locations = QStringList{root.filePath("b"), root.filePath("c")};
    QDir().mkpath(root.filePath("c/RAWS"));
    // The project's own raw folder is missing too and is left out here; it is used as a fallback
    // only when none of them exists.
    EXPECT_EQ(project.existingRaws(), QStringList{root.filePath("c/RAWS")});
}

// The record is made from the path alone: the path is cleaned and its last part becomes the name.
// The folder need not exist.
TEST(ProjectLocations, aLooseFolderGetsAnUnsavedRecord)
{
    const Project project = Project::loose(QStringLiteral("/photos/./Party/"));
    EXPECT_EQ(project.name, "Party");
    EXPECT_EQ(project.folder, "/photos/Party");
    EXPECT_EQ(project.days, 1);
    EXPECT_TRUE(project.dayFolders);
    EXPECT_FALSE(project.home);
}

} // namespace
