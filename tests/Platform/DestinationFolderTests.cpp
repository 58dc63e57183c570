// A chosen folder is found by its own mark, opened without following a link, and written
// below through its descriptor; what stands at its path otherwise is named for the user.
#include "Platform/Drives/DestinationFolder.h"
#include "Platform/Drives/DestinationMark.h"
#include "Platform/Drives/Destinations.h"
#include "Platform/Settings/Defaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace {

using Found = DestinationFolder::Location::Found;

// Gives each test a temporary folder that has already been chosen and marked, along with the
// in-memory settings that remember it. The settings are declared before the destinations because
// members are built in that order and the destinations are constructed from them.
class DestinationFolderTest : public testing::Test
{
protected:
    DestinationFolderTest()
        : destinations(settings)
    {
        QDir().mkpath(chosenPath());
        chosen = *destinations.choose(chosenPath()).destination;
    }

    QString chosenPath() const { return temp.filePath("way/Wedding"); }

    QTemporaryDir temp;
    Defaults settings;
    Destinations destinations;
    Destination chosen;
};

} // namespace

TEST_F(DestinationFolderTest, WhatStandsAtTheChosenPathDecidesWhetherItIsWrittenTo)
{
    const struct
    {
        const char *name;
        // Runs between choosing and opening, and returns false if the situation could not be set
        // up, which stops the test before it judges anything.
        std::function<bool(const QString &folder, const QString &way)> change;
        Found found;
        const char *words;
    } rows[] = {
        {"AsChosen", [](const QString &, const QString &) { return true; }, Found::here, ""},
        {"Missing", [](const QString &folder, const QString &) { return QDir(folder).removeRecursively(); }, Found::away,
         "is not there, so its drive is not plugged in"},
        {"MarkDeleted",
         [](const QString &folder, const QString &) { return QFile::remove(folder + "/" + DestinationMark::fileName); },
         Found::unmarked, "lacks the file .korvelo-destination"},
        {"AnotherFolderInItsPlace",
         [](const QString &folder, const QString &) {
             // Separate settings stand for another user of the same path: the new folder gets a
             // valid mark, but not the one remembered.
             Defaults other;
             return QDir(folder).removeRecursively() && QDir().mkpath(folder)
                 && Destinations(other).choose(folder).destination.has_value();
         },
         Found::another, "is another folder put in its place"},
        {"AFolderOnTheWayIsALink",
         [](const QString &, const QString &way) {
             // The right folder with the right mark can still be reached through this link. It is
             // refused all the same, because a link on the way is not followed.
             return QFile::rename(way, way + "-moved") && QFile::link(way + "-moved", way);
         },
         Found::another, "is another folder put in its place"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir each;
        const QString way = each.filePath("way");
        const QString folder = way + "/Wedding";
        ASSERT_TRUE(QDir().mkpath(folder));
        const Destination destination = *destinations.choose(folder).destination;
        ASSERT_TRUE(row.change(folder, way));

        DestinationFolder::Location where;
        // The location is filled in even when no folder is returned, and it carries the reason
        // shown to the user.
        const std::optional<DestinationFolder> opened = DestinationFolder::open(destination, &where);
        EXPECT_EQ(where.found, row.found);
        EXPECT_EQ(opened.has_value(), row.found == Found::here);
        EXPECT_TRUE(where.problem(destination).contains(QLatin1String(row.words))) << where.problem(destination).toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder + "/Job")) << "nothing made";
    }
}

TEST_F(DestinationFolderTest, FoldersBelowAreMadeThroughTheOpenedFolderAndNeverThroughALink)
{
    const std::optional<DestinationFolder> opened = DestinationFolder::open(chosen);
    ASSERT_TRUE(opened);
    // Starts at a value that is not success, so the 0 checked below must have been set by the
    // call.
    int error = -1;
    // Also creates the missing folders "Job" and "Day 1", but not the file. The result has one
    // path for writing and another for showing.
    const DestinationFolder::Place place = opened->place("Job/Day 1/IMG_0001.CR3", error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(place.shown, chosenPath() + "/Job/Day 1/IMG_0001.CR3");

    // The way to the chosen folder moved away and replaced: the place still leads into the
    // folder opened, not to what the path names now.
    const QString way = temp.filePath("way");
    ASSERT_TRUE(QFile::rename(way, way + "-moved"));
    // The same folders are made at the old path, so a write that went by name would succeed there
    // and be caught by the last check on the file.
    ASSERT_TRUE(QDir().mkpath(chosenPath() + "/Job/Day 1"));
    QFile written(place.path);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("photo");
    written.close();
    EXPECT_TRUE(QFileInfo::exists(way + "-moved/Wedding/Job/Day 1/IMG_0001.CR3"));
    EXPECT_FALSE(QFileInfo::exists(chosenPath() + "/Job/Day 1/IMG_0001.CR3"));

    // The link's target does not exist, so following it would fail with ENOENT. ELOOP below shows
    // that the link itself was refused.
    ASSERT_TRUE(QFile::link(temp.filePath("elsewhere"), way + "-moved/Wedding/Linked"));
    opened->openBelow("Linked/Day 2", error);
    EXPECT_EQ(error, ELOOP);
}

TEST_F(DestinationFolderTest, AFolderWithAnotherMarkIsNotTheOneChosen)
{
    // A remembered destination travels as its stored form, whatever the settings hold.
    EXPECT_EQ(Destination::fromStored(chosen.toStored()), chosen);
    Destination elsewhere = chosen;
    // Only the remembered mark changes, while the path and the folder on disk stay as they were.
    // The result therefore rests on comparing marks, and the unchanged destination is still found
    // below.
    elsewhere.mark = QStringLiteral("00000000-0000-4000-8000-000000000000");
    EXPECT_EQ(DestinationFolder::locate(elsewhere).found, Found::another);
    EXPECT_EQ(DestinationFolder::locate(chosen).found, Found::here);
}
