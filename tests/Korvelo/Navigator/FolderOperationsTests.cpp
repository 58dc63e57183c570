/*
 * Covers the rules for changing folders from the navigator: which folders may be changed, which
 * typed names are accepted, how creating and renaming treat a name already in use, and what the
 * trash question says. The tests work on real files in temporary folders, with invented mounts for
 * the permission table. Failed operations are checked twice, by their error text and by the
 * folders on disk being unchanged.
 */
#include "Korvelo/Navigator/FolderOperations.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/FakeMount.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A count of 0 makes just the folder. Files are empty and named from file0.jpg upwards; the first
// failure ends the run with false, so callers wrap it in ASSERT_TRUE.
bool makeFiles(const QString &folder, int count)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int at = 0; at < count; ++at) {
        QFile file(folder + QStringLiteral("/file%1.jpg").arg(at));
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

TEST(FolderOperations, OnlyOrdinaryFoldersBelowHomePlacesAndOnRemovableDrivesMayChange)
{
    // The test's home folder is a temporary one of its own; /media is where the desktop
    // mounts the drives the user plugs in.
    const QString home = QDir::homePath();
    // Needs a /media the test may write to; otherwise the isValid() check below fails.
    QTemporaryDir card(QStringLiteral("/media/korvelo-card-XXXXXX"));
    ASSERT_TRUE(card.isValid());
    for (const QString &folder : {home + "/Pictures/Wedding/Day 1", home + "/Library/Caches", card.path() + "/DCIM"})
        ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(home + "/Pictures/Wedding", home + "/Pictures/Shortcut"));
    // Supplies the file0.jpg that the "file" row asks about.
    ASSERT_TRUE(makeFiles(home + "/Pictures/Wedding", 1));
    QTemporaryDir elsewhere;
    Volumes volumes;
    // The invented table puts the card on its own drive and everything else on "/", so the
    // temporary folder "elsewhere" counts as being on the system disk.
    volumes.setFakeMounts({fakeMount("/", "ext4"), fakeMount(card.path(), "vfat")});

    // Being below an allowed place is what counts: Pictures and the drive's root are refused while
    // folders inside them pass. A trailing slash makes no difference, and a symbolic link is
    // refused even though it points to a folder that passes.
    const struct {
        const char *name;
        QString folder;
        bool changeable;
    } rows[] = {
        {"home-place-subfolder", home + "/Pictures/Wedding", true},
        {"deeper", home + "/Pictures/Wedding/Day 1/", true},
        {"home-place-itself", home + "/Pictures", false},
        {"home-itself", home, false},
        {"library", home + "/Library/Caches", false},
        {"symbolic-link", home + "/Pictures/Shortcut", false},
        {"file", home + "/Pictures/Wedding/file0.jpg", false},
        {"missing", home + "/Pictures/Gone", false},
        {"system-disk", elsewhere.path(), false},
        {"drive-folder", card.path() + "/DCIM", true},
        {"drive-root", card.path(), false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(FolderOperations::canChange(row.folder, volumes), row.changeable) << row.name;
}

TEST(FolderOperations, TypedNamesAreCleanedAndHiddenOrEmptyOnesRefused)
{
    // Outer white space is trimmed, and each slash or colon becomes a hyphen: "a/b: c " gives
    // "a-b- c".
    const struct {
        QString typed;
        QString cleaned;
        bool usable;
    } rows[] = {
        {"a/b: c ", "a-b- c", true},
        {"\n  Ceremony\t", "Ceremony", true},
        {"   ", "", false},
        {" .hidden", ".hidden", false},
        {"::", "--", true},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(FolderOperations::cleanedName(row.typed), row.cleaned) << row.typed.toStdString();
        // Usability is asked of the cleaned name. " .hidden" is refused because trimming brings
        // its dot to the front, and "::" passes because it has become "--".
        EXPECT_EQ(FolderOperations::isUsableName(row.cleaned), row.usable) << row.typed.toStdString();
    }
}

TEST(FolderOperations, ANameTakenByAnythingIsRefusedAndNothingReplaced)
{
    QTemporaryDir parent;
    QDir(parent.path()).mkdir("Ceremony");
    // The link's target doesn't exist, so a plain exists() check would call the name free; the
    // entry still occupies it.
    QFile::link(parent.filePath("nowhere"), parent.filePath("Dangling"));
    const QString prefix = QFileInfo(parent.path()).fileName() + " already has a folder called ";
    EXPECT_EQ(FolderOperations::takenMessage(parent.path(), "Ceremony"), prefix + "Ceremony.");
    EXPECT_EQ(FolderOperations::takenMessage(parent.path(), "Dangling"), prefix + "Dangling.");
    // No value means the name is free.
    EXPECT_EQ(FolderOperations::takenMessage(parent.path(), "Party"), std::nullopt);

    const auto made = FolderOperations::makeFolder(parent.path(), "Party");
    ASSERT_TRUE(made.ok()) << made.error.toStdString();
    EXPECT_EQ(made.path, parent.filePath("Party"));
    EXPECT_TRUE(QFileInfo(made.path).isDir());

    // Made meanwhile under the same name: the folder there stays as it was.
    ASSERT_TRUE(makeFiles(parent.filePath("Party"), 2));
    const auto again = FolderOperations::makeFolder(parent.path(), "Party");
    EXPECT_FALSE(again.ok());
    EXPECT_EQ(again.error, "Couldn't create the folder “Party”: File exists");
    const auto onto = FolderOperations::rename(parent.filePath("Ceremony"), "Party");
    EXPECT_FALSE(onto.ok());
    // count() includes "." and "..", so 4 means the two files and nothing moved in.
    EXPECT_EQ(QDir(parent.filePath("Party")).count(), 4u);
    EXPECT_TRUE(QFileInfo(parent.filePath("Ceremony")).isDir());
    // One character over the 255 bytes Linux file systems commonly allow for a name, so the error
    // comes from the system call.
    const auto tooLong = FolderOperations::makeFolder(parent.path(), QString(256, 'x'));
    EXPECT_EQ(tooLong.error, "Couldn't create the folder “" + QString(256, 'x') + "”: File name too long");
}

TEST(FolderOperations, ACaseOnlyRenameGoesAheadButNeverOntoAnotherFolder)
{
    QTemporaryDir parent;
    QDir(parent.path()).mkdir("ceremony");
    // No "Ceremony" exists yet on a file system that tells case apart, so this is an ordinary
    // rename to a free name.
    const auto renamed = FolderOperations::rename(parent.filePath("ceremony"), "Ceremony");
    ASSERT_TRUE(renamed.ok()) << renamed.error.toStdString();
    EXPECT_EQ(renamed.path, parent.filePath("Ceremony"));
    EXPECT_EQ(QDir(parent.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"Ceremony"}));

    // ext4 and tmpfs tell letter case apart: "PARTY" and "party" are two folders.
    ASSERT_TRUE(makeFiles(parent.filePath("PARTY"), 0) && makeFiles(parent.filePath("party"), 3));
    const auto onto = FolderOperations::rename(parent.filePath("PARTY"), "party");
    EXPECT_FALSE(onto.ok());
    EXPECT_EQ(onto.error, "Couldn't rename “PARTY” to “party”: File exists");
    // Three files plus "." and "..": the target kept its contents.
    EXPECT_EQ(QDir(parent.filePath("party")).count(), 5u);
    EXPECT_TRUE(QFileInfo(parent.filePath("PARTY")).isDir());
}

TEST(FolderOperations, TrashQuestionCountsWhatTheFoldersHold)
{
    // The informative text groups digits by the default locale, and "1,500" needs the US form. The
    // setting holds for the whole process, so it is put back at the end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QTemporaryDir root;
    const QString empty = root.filePath("Empty"), first = root.filePath("Day 1"), second = root.filePath("Day 2");
    QDir().mkpath(empty);
    // 1,500 in all: 700 files and a subfolder of 99, 699 files and a subfolder of 0.
    ASSERT_TRUE(makeFiles(first, 700) && makeFiles(first + "/picks", 99));
    ASSERT_TRUE(makeFiles(second, 699) && makeFiles(second + "/empty", 0));
    // Hidden entries, and what a hidden folder holds, are not counted.
    ASSERT_TRUE(makeFiles(second + "/.cache", 5));
    QFile(second + "/.DS_Store").open(QIODevice::WriteOnly);

    EXPECT_EQ(FolderOperations::countItems({empty}), 0);
    // Subfolders count as items themselves: 700 + 1 + 99 = 800 and 699 + 1 + 0 = 700.
    EXPECT_EQ(FolderOperations::countItems({first, second}), 1500);
    // The last argument caps the count, so the result is 1000 although the folders hold 1500.
    EXPECT_EQ(FolderOperations::countItems({first, second}, 1000), 1000);

    // The trailing slash must not leave the quoted folder name blank.
    const Alert one = FolderOperations::trashQuestion({empty + "/"}, 0);
    EXPECT_EQ(one.message, "Move “Empty” to the Trash?");
    EXPECT_EQ(one.informative, "It's empty. You can put it back from the Trash in File Manager.");
    EXPECT_EQ(one.buttons, QStringList({"Move to Trash", "Cancel"}));
    const Alert two = FolderOperations::trashQuestion({first, second}, 1500);
    EXPECT_EQ(two.message, "Move 2 folders to the Trash?");
    EXPECT_EQ(two.informative,
              "They hold 1,500 items, subfolders included. You can put them back from the Trash in File Manager.");
    // The count is taken from the caller and not from the disk: this folder holds 800 items, yet 1
    // gives the singular wording.
    EXPECT_EQ(FolderOperations::trashQuestion({first}, 1).informative,
              "It holds 1 item, subfolders included. You can put it back from the Trash in File Manager.");
    QLocale::setDefault(QLocale::c());
}

} // namespace
