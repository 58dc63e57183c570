/*
 * Checks the organiser's state: which setup it begins with, what start() resets, how modes turn
 * into text and back, and which folders flash after the tree changes. Where stored values matter,
 * the model and FO::Presets share one Defaults object. The flash follows treeChanged(), not
 * setSetup(), so the tests call both in that order.
 */
#include "Korvelo/FolderOrganiser/Organiser.h"

#include "Korvelo/FolderOrganiser/Presets.h"
#include "tests/Korvelo/FolderOrganiser/SetupWithDays.h"
#include "tests/support/ImageFiles.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(OrganiserModel, startsFromLastTimeWhenThereIsOne)
{
    Defaults settings;
    EXPECT_EQ(FO::Organiser(settings).setup(), FO::Setup::recommended());
    EXPECT_EQ(FO::Organiser(settings).startFrom(), "Recommended");
    // Stored before `organiser` is made, because the starting setup is taken at construction.
    FO::Presets::setStartHere(withDays(3), settings);
    const FO::Organiser organiser(settings);
    EXPECT_EQ(organiser.setup(), withDays(3));
    EXPECT_EQ(organiser.startFrom(), "Last time");
    EXPECT_EQ(organiser.mode(), FO::Organiser::Mode::start);
    EXPECT_EQ(organiser.currentKey(), "kind");
}

TEST(OrganiserModel, startFromANamedStartingPoint)
{
    Defaults settings;
    FO::Presets::save("Summit", withDays(4), settings);
    // Nothing is stored as last time here, so "Last time" falls back to the recommended setup just
    // as an unknown name does. startFrom() still reports the name that was asked for.
    const struct
    {
        QString from;
        FO::Setup setup;
    } cases[] = {
        {"Last time", FO::Setup::recommended()},
        {"Nowhere", FO::Setup::recommended()},
        {"Big conference (example)", FO::Setup::bigConference()},
        {"Summit", withDays(4)},
    };
    for (const auto &c : cases) {
        FO::Organiser organiser(settings);
        // These values differ from the expected ones, so anything start() failed to reset would
        // show. The mode is the exception: it has to stay at guide.
        organiser.setSetup(withDays(9));
        organiser.setQuestion(5);
        organiser.setSelected("raws");
        organiser.setMode(FO::Organiser::Mode::guide);
        organiser.start(c.from);
        EXPECT_EQ(organiser.setup(), c.setup) << c.from.toStdString();
        EXPECT_EQ(organiser.startFrom(), c.from);
        EXPECT_EQ(organiser.question(), 0);
        EXPECT_FALSE(organiser.selected());
        EXPECT_EQ(organiser.mode(), FO::Organiser::Mode::guide);
    }
}

TEST(OrganiserModel, modesByTheirRawValues)
{
    for (const auto mode : {FO::Organiser::Mode::start, FO::Organiser::Mode::guide, FO::Organiser::Mode::edit,
                            FO::Organiser::Mode::build})
        EXPECT_EQ(FO::Organiser::modeFromRaw(FO::Organiser::rawValue(mode)), mode);
    EXPECT_EQ(FO::Organiser::rawValue(FO::Organiser::Mode::edit), "Edit Myself");
    EXPECT_FALSE(FO::Organiser::modeFromRaw("guide me"));
}

TEST(OrganiserModel, pathsOfATree)
{
    FO::Node a = FO::Node::folder("A", FO::Node::Kind::raw);
    // Both kids have the same name, and as paths form a set, they come out as the single entry
    // /A/B.
    a.kids = {FO::Node::folder("B", FO::Node::Kind::raw), FO::Node::folder("B", FO::Node::Kind::raw)};
    EXPECT_EQ(FO::Organiser::paths({a, FO::Node::folder("C", FO::Node::Kind::fin)}, {}),
              (QSet<QString>{"/A", "/A/B", "/C"}));
}

TEST(OrganiserModel, addedFoldersFlashAndLeaveLater)
{
    Defaults settings;
    FO::Organiser organiser(settings);
    organiser.treeChanged();
    EXPECT_TRUE(organiser.flash().isEmpty()) << "the first tree flashes nothing";

    FO::Setup answers = organiser.setup();
    answers.addInside("finals");
    organiser.setSetup(answers);
    organiser.treeChanged();
    EXPECT_EQ(organiser.flash(), QSet<QString>{"/FINALS/New Folder"});

    // A rename gives new paths to the folder and to everything below it, so even the deep Selects
    // folder counts as added. FINALS keeps its path and doesn't flash.
    answers.rename("raws", "Originals");
    answers.rename("add:finals:0", "Prints");
    organiser.setSetup(answers);
    organiser.treeChanged();
    const QSet<QString> renamed = organiser.flash();
    EXPECT_TRUE(renamed.contains("/Originals/Day 1 - 10th/Maya/01 Keynote/Selects"));
    EXPECT_TRUE(renamed.contains("/FINALS/Prints"));
    EXPECT_FALSE(renamed.contains("/FINALS"));

    // The spy starts after the last treeChanged(), so the signal it waits for is the flash ending
    // by itself.
    QSignalSpy changes(&organiser, &FO::Organiser::flashChanged);
    ASSERT_TRUE(changes.wait(int(FO::Organiser::flashTime.count()) * 4));
    EXPECT_TRUE(organiser.flash().isEmpty());
}
